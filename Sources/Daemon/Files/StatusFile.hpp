#pragma once

#include "Daemon/Gate/ChargeState.hpp"
#include "Platform/Clock.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// What the policy tick publishes of itself in status.json.
struct StatusTick {
    ChargeState state = ChargeState::allow;
    std::int64_t pct = 0;
    bool plugged = false;
    std::int64_t upper = 0; // the configured limit clamped to 20...100, also during a top-up
    bool enabled = true;
    bool discharge = false; // forced discharge in force for this tick
    bool hot = false;
    std::optional<double> temp; // °C
    bool topUp = false;
    std::int64_t calDrainTarget = 0; // %
    std::int64_t calSoakSeconds = 0;
};

// The calibration state as status.json carries it in "cal".
struct CalStatus {
    std::string phase = "idle";
    nlohmann::json runs = nlohmann::json::array(); // finished runs, oldest first, each in its stored form
    double startedAt = 0;                          // seconds since 1970
    double phaseSince = 0;                         // seconds since 1970
    double soakBanked = 0;                         // seconds
    struct Failure {
        std::string reason;
        std::string phase;
    };
    std::optional<Failure> lastFailure;
};

// What the rest of the service contributes.
struct ServiceFacts {
    double protectedSeconds = 0;
    double since = 0; // seconds since 1970
    bool ledSupported = false;
    bool dischargeSupported = false;
    bool dischargeFailed = false;
    std::vector<std::string> smcKeys;
    std::string chargeMode = "none";
    std::string daemonPath;
    std::string daemonVersion;
    double startedAt = 0; // seconds since 1970
    std::optional<bool> gateVerified;
    std::optional<std::int64_t> nativeFloor; // %, while macOS holds a higher limit than asked
    CalStatus cal;
};

// The fields whose change is published at once, joined by "|". The
// temperature, the counters and the time are not among them.
std::string statusSignature(const StatusTick& tick, const ServiceFacts& facts);

// Whether a write is due: the signature changed, or the last write is 15 s old
// or more (or lies in the future: the clock was set back).
bool statusDue(const std::string& signature, platform::clock::WallTime now, const std::string& lastSignature,
               platform::clock::WallTime lastWrite);

nlohmann::json statusObject(const StatusTick& tick, const ServiceFacts& facts, double nowSince1970);

// The facts from the service's globals.
ServiceFacts currentFacts();

// End of a policy tick: writes status.json when due. Silent on failure;
// nothing once the data has been purged.
void writeStatus(const StatusTick& tick);
