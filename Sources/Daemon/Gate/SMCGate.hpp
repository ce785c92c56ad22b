#pragma once

#include "Platform/Clock.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Why no charge-control mechanism could be found.
struct GateFailure {
    enum class Kind { noKey, systemLocked };
    Kind kind;

    std::string message() const; // for people
    std::string detail() const;  // for the log
    bool operator==(const GateFailure&) const = default;
};

// How this Mac lets charging be controlled, found once at start.
struct ChargeGate {
    enum class Mechanism { singleKey, keyPair, firmwareBand, nativeLimit };
    enum class AdapterCut { chie, ch0i, ch0j, none };

    Mechanism mechanism;
    AdapterCut adapterCut;

    // Patient detection keeps asking a locked macOS for its own limit for a
    // while after boot; it blocks, and runs only before the loop starts.
    static std::variant<ChargeGate, GateFailure> detect(bool patient);

    // True when every write made succeeded.
    bool setCharging(bool stopped) const;
    bool chargingIsStopped() const;
    bool adapterIsCut() const;
    // False, with nothing written, when there is no adapter-cut key.
    bool setAdapterCut(bool on) const;
    std::vector<std::string> writtenKeys() const;

    bool operator==(const ChargeGate&) const = default;
};

// "CHTE", "CH0B+CH0C", "bfD0/bfE0/bfF0", "macOS".
std::string_view displayName(ChargeGate::Mechanism mechanism);
// The adapter-cut key; nothing for `none`.
std::optional<std::string_view> keyName(ChargeGate::AdapterCut cut);

// What detection needs of the Mac, so that the decision can be tried without one.
struct DetectionInputs {
    std::function<bool(std::string_view key)> readable;
    std::function<bool()> closesKeys;
    std::function<bool()> nativeAvailable;
    std::function<int()> nativeSupported; // 1 = macOS's own limit is supported
    std::function<platform::clock::Seconds()> uptime;
    std::function<void(platform::clock::Seconds)> wait;
};
std::variant<ChargeGate, GateFailure> detectGate(const DetectionInputs& mac, bool patient);

// Whether the battery is taking charge: from the gauge's current when it has
// one, else from "CHSC"; nothing when neither tells.
std::optional<bool> chargingNow();
std::optional<bool> chargingFrom(std::optional<int64_t> currentMA,
                                 const std::optional<std::vector<uint8_t>>& chsc);
