/*
 * Finds how this Mac lets charging be controlled and drives it. detectGate chooses between two
 * paths: when the system leaves the keys open, fromKeys picks the first readable charging
 * mechanism and the first readable adapter-cut key; otherwise fromNativeLimit asks whether macOS's
 * own limit is supported, optionally waiting and asking again. ChargeGate's methods turn "stop
 * charging" and "cut the adapter" into key writes for the chosen mechanism and read them back; the
 * firmware band takes its bounds from globals and records in gFirmwareArmed whether it is armed.
 * chargingNow judges charging from the battery current, falling back to CHSC.
 */
#include "SMCGate.hpp"

#include "Daemon/Native/PowerUI.hpp"
#include "Daemon/Tick/Constants.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Shared/Battery/SmartBattery.hpp"
#include "Shared/Battery/SystemLock.hpp"

#include <algorithm>

namespace {

using Mechanism = ChargeGate::Mechanism;
using AdapterCut = ChargeGate::AdapterCut;
using Bytes = std::vector<uint8_t>;

// A key's first byte; nothing when it is unreadable or empty.
std::optional<uint8_t> firstByte(std::string_view key) {
    auto value = readKey(key);
    if (!value || value->empty()) return std::nullopt;
    return value->front();
}

bool firstByteIs(std::string_view key, uint8_t expected) {
    // Comparing the optional to a byte gives false when the key is unreadable or empty.
    return firstByte(key) == expected;
}

Bytes le32(int percent) {
    // A 32-bit little-endian value with the percent in its low byte, clamped first: 150 gives
    // {100, 0, 0, 0}.
    return {static_cast<uint8_t>(std::clamp(percent, 0, 100)), 0, 0, 0};
}

// The controller holds the charge between the limits itself while the band is armed.
bool setFirmwareBand(bool active, int upper, int lower) {
    // The band is always switched off first; disarming returns just that write. When arming, every
    // write is still attempted after a failure, because each write is evaluated before `&& ok`.
    bool off = writeKey("bfF0", {0});
    if (!active) return off;
    bool ok = writeKey("bfD0", le32(upper));
    ok = writeKey("bfE0", le32(lower)) && ok;
    ok = writeKey("bfF0", {2}) && ok;
    return ok;
}

struct CutKey {
    std::string_view name;
    uint8_t on;
};

std::optional<CutKey> cutKey(AdapterCut cut) {
    switch (cut) {
    case AdapterCut::chie:
        // The "on" byte differs per key: 8 for CHIE, 1 for the others; "off" is always 0.
        return CutKey{"CHIE", 8};
    case AdapterCut::ch0i:
        return CutKey{"CH0I", 1};
    case AdapterCut::ch0j:
        return CutKey{"CH0J", 1};
    case AdapterCut::none:
        return std::nullopt;
    }
    return std::nullopt;
}

std::variant<ChargeGate, GateFailure> fromKeys(const DetectionInputs& mac) {
    std::optional<Mechanism> mechanism;
    // The order decides when several are readable: CHTE wins over the pair, and the pair over the
    // band.
    if (mac.readable("CHTE"))
        mechanism = Mechanism::singleKey;
    else if (mac.readable("CH0B") && mac.readable("CH0C"))
        mechanism = Mechanism::keyPair;
    else if (mac.readable("bfF0") && mac.readable("bfD0") && mac.readable("bfE0"))
        mechanism = Mechanism::firmwareBand;
    if (!mechanism) return GateFailure{GateFailure::Kind::noKey};

    AdapterCut cut = AdapterCut::none;
    // Candidates are tried in this order and the first readable one is taken; none readable leaves
    // the gate without a cut.
    for (auto candidate : {AdapterCut::chie, AdapterCut::ch0i, AdapterCut::ch0j})
        if (mac.readable(cutKey(candidate)->name)) {
            cut = candidate;
            break;
        }
    return ChargeGate{*mechanism, cut};
}

std::variant<ChargeGate, GateFailure> fromNativeLimit(const DetectionInputs& mac, bool patient) {
    constexpr ChargeGate native{Mechanism::nativeLimit, AdapterCut::none};
    constexpr GateFailure locked{GateFailure::Kind::systemLocked};
    if (!mac.nativeAvailable()) return locked;
    // Only an answer of exactly 1 counts as supported.
    bool supported = mac.nativeSupported() == 1;
    auto uptime = mac.uptime();
    if (supported) return native;
    // Impatient detection gives up on the first refusal.
    if (!patient) return locked;

    bool afterBoot = uptime < constants::recentBoot;
    auto wait = afterBoot ? constants::patientWaitAfterBoot : constants::patientWaitLater;
    // Two asks normally, more shortly after boot. The first two waits use the chosen wait and any
    // extra ones use the after-boot wait; a supported answer ends the loop early.
    int asks = 2 + (afterBoot ? constants::patientExtraAsksAfterBoot : 0);
    for (int i = 0; i < asks; ++i) {
        mac.wait(i < 2 ? wait : constants::patientWaitAfterBoot);
        if (mac.nativeSupported() == 1) return native;
    }
    return locked;
}

} // namespace

std::string GateFailure::message() const {
    switch (kind) {
    case Kind::noKey:
        return "Tovrin couldn\u2019t find a way to control charging on this Mac. It needs an Apple Silicon "
               "Mac, "
               "an M1 or newer.";
    case Kind::systemLocked:
        return "macOS " + std::to_string(SystemLock::macOSMajor()) +
               " changed the way charging is controlled; Tovrin can\u2019t hold a limit on this version yet.";
    }
    return {};
}

std::string GateFailure::detail() const {
    switch (kind) {
    case Kind::noKey:
        return "no known charge-control key (looked for CHTE, CH0B+CH0C, bfF0/bfD0/bfE0)";
    case Kind::systemLocked:
        return "macOS " + std::to_string(SystemLock::macOSMajor()) +
               ": CHTE/CH0B/CH0C empty and bfF0/bfD0/bfE0 refused (kIOReturnNotPrivileged) even for root "
               "\u2014 "
               "not probed, see SystemLock";
    }
    return {};
}

std::string_view displayName(ChargeGate::Mechanism mechanism) {
    switch (mechanism) {
    case Mechanism::singleKey:
        return "CHTE";
    case Mechanism::keyPair:
        return "CH0B+CH0C";
    case Mechanism::firmwareBand:
        return "bfD0/bfE0/bfF0";
    case Mechanism::nativeLimit:
        return "macOS";
    }
    return "";
}

std::optional<std::string_view> keyName(ChargeGate::AdapterCut cut) {
    if (auto key = cutKey(cut)) return key->name;
    return std::nullopt;
}

std::variant<ChargeGate, GateFailure> detectGate(const DetectionInputs& mac, bool patient) {
    // The two paths exclude each other: keys are tried only while they are open, and the macOS
    // limit only when they are closed.
    if (!mac.closesKeys()) return fromKeys(mac);
    return fromNativeLimit(mac, patient);
}

std::variant<ChargeGate, GateFailure> ChargeGate::detect(bool patient) {
    // The real inputs are bound here as lambdas, so detectGate itself depends only on what it is
    // given.
    DetectionInputs mac{
        .readable = [](std::string_view key) { return readKey(key).has_value(); },
        .closesKeys = [] { return SystemLock::closesKeys(); },
        .nativeAvailable = [] { return SystemLock::nativeAvailable(); },
        .nativeSupported = [] { return static_cast<int>(TVMCLSupported()); },
        .uptime = [] { return platform::clock::uptime(); },
        .wait = [](platform::clock::Seconds s) { platform::clock::sleepFor(s); },
    };
    return detectGate(mac, patient);
}

bool ChargeGate::setCharging(bool stopped) const {
    switch (mechanism) {
    case Mechanism::singleKey:
        // Stopped writes 1 in the four-byte form, and allowed writes four zero bytes.
        return writeKey("CHTE", stopped ? Bytes{1, 0, 0, 0} : Bytes{0, 0, 0, 0});
    case Mechanism::keyPair: {
        uint8_t value = stopped ? 2 : 0;
        // Both keys are written even when the first write fails; the result is true only when both
        // succeeded.
        bool first = writeKey("CH0B", {value});
        bool second = writeKey("CH0C", {value});
        return first && second;
    }
    case Mechanism::firmwareBand:
        // Known as armed from here on, also when a state change armed it: arming
        // starts with the band off, so arming it again lets the battery charge meanwhile.
        if (stopped)
            gFirmwareArmed = FirmwareBand{gFirmwareUpper, gFirmwareLower};
        else
            gFirmwareArmed.reset();
        return setFirmwareBand(stopped, gFirmwareUpper, gFirmwareLower);
    case Mechanism::nativeLimit:
        // Nothing is written for the macOS limit, so this always reports success.
        return true;
    }
    return false;
}

bool ChargeGate::chargingIsStopped() const {
    switch (mechanism) {
    case Mechanism::singleKey:
        // The whole four-byte value must match; an unreadable key counts as not stopped.
        return readKey("CHTE") == Bytes{1, 0, 0, 0};
    case Mechanism::keyPair:
        return firstByteIs("CH0B", 2) && firstByteIs("CH0C", 2);
    case Mechanism::firmwareBand:
        return firstByteIs("bfF0", 2);
    case Mechanism::nativeLimit: {
        // Counts as stopped when bfG0's first byte is nonzero; unreadable or empty counts as not
        // stopped.
        auto limit = firstByte("bfG0");
        return limit && *limit != 0;
    }
    }
    return false;
}

bool ChargeGate::adapterIsCut() const {
    auto key = cutKey(adapterCut);
    // A gate without a cut key never reports the adapter as cut.
    return key && firstByteIs(key->name, key->on);
}

bool ChargeGate::setAdapterCut(bool on) const {
    auto key = cutKey(adapterCut);
    // Without a cut key there is nothing to write, which is reported as a failed write.
    if (!key) return false;
    return writeKey(key->name, {on ? key->on : uint8_t{0}});
}

std::vector<std::string> ChargeGate::writtenKeys() const {
    std::vector<std::string> keys;
    switch (mechanism) {
    case Mechanism::singleKey:
        keys = {"CHTE"};
        break;
    case Mechanism::keyPair:
        keys = {"CH0B", "CH0C"};
        break;
    case Mechanism::firmwareBand:
        keys = {"bfF0", "bfD0", "bfE0"};
        break;
    case Mechanism::nativeLimit:
        return {};
    }
    // The cut key, if any, follows the mechanism's keys.
    if (auto key = cutKey(adapterCut)) keys.emplace_back(key->name);
    return keys;
}

std::optional<bool> chargingFrom(std::optional<int64_t> currentMA,
                                 const std::optional<std::vector<uint8_t>>& chsc) {
    // A known current decides alone, above the charging threshold; CHSC is consulted only when the
    // current is unknown.
    if (currentMA) return *currentMA > constants::chargingCurrentMA;
    if (!chsc || chsc->empty()) return std::nullopt;
    return chsc->front() != 0;
}

std::optional<bool> chargingNow() {
    std::optional<int64_t> current;
    if (auto props = SmartBattery::properties()) current = SmartBattery::amperageMA(*props);
    if (current) return chargingFrom(current, std::nullopt);
    // With no current, CHSC's first byte decides; an unreadable or empty CHSC leaves charging
    // unknown.
    return chargingFrom(std::nullopt, readKey("CHSC"));
}
