#include "Upkeep.hpp"

#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Tick/Constants.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Daemon/Tick/PowerState.hpp"
#include "Shared/Battery/SmartBattery.hpp"

#include <string>

namespace upkeep {

std::optional<bool> gateVerdict(bool charging, platform::clock::Seconds held) {
    if (charging && held < constants::gateFailureGrace) return std::nullopt;
    if (!charging && held < constants::gateSuccessGrace) return std::nullopt;
    return !charging;
}

bool dischargeIneffective(platform::clock::Seconds cut, std::optional<int64_t> currentMA) {
    return cut >= constants::dischargeFailureGrace && currentMA && *currentMA > constants::dischargeFloorMA;
}

} // namespace upkeep

namespace {

std::string mechanismName(const ChargeGate& gate) {
    return std::string(displayName(gate.mechanism));
}

std::string cutKeyName(const ChargeGate& gate) {
    return std::string(keyName(gate.adapterCut).value_or("?"));
}

void reassertFirmwareBand(const ChargeGate& gate) {
    const FirmwareBand current{gFirmwareUpper, gFirmwareLower};
    const bool stopped = gate.chargingIsStopped();
    if (gFirmwareArmed == current && stopped) return;
    if (gFirmwareArmed && *gFirmwareArmed != current)
        log("firmware band re-armed at " + std::to_string(current.lower) + "–" +
            std::to_string(current.upper) + "%");
    // Armed at these limits, yet found disarmed: the band drifted back. Armed
    // again without a line, but marked as a key gate's drift is, or the verdict
    // would flip at every re-arm.
    gGateReclosed = gFirmwareArmed == current;
    if (gGateReclosed) gDriftLogged = true;
    gate.setCharging(true);
}

// A cut that the state does not want is cleared: left on, the battery runs
// down while macOS shows the Mac on battery.
void clearStrayCut(const ChargeGate& gate) {
    if (!gate.adapterIsCut()) return;
    if (!gStrayCutLogged) {
        log("adapter cut found set during " + std::string(name(gState)) + " — clearing it (" +
            cutKeyName(gate) + ")");
        gStrayCutLogged = true;
    }
    gate.setAdapterCut(false);
}

void reassertHold(const ChargeGate& gate) {
    gGateReclosed = !gate.chargingIsStopped();
    if (!gGateReclosed) return;
    if (!gDriftLogged) {
        log("gate found open during a hold — closing it again (" + mechanismName(gate) + ")");
        gDriftLogged = true;
    }
    gate.setCharging(true);
}

// Charging that the controller still holds back, though allowed, is let go.
void reassertAllow(const ChargeGate& gate) {
    clearStrayCut(gate);
    if (!gate.chargingIsStopped()) return;
    if (!gDriftLogged) {
        log("charging found stopped while allowed — allowing it again (" + mechanismName(gate) + ")");
        gDriftLogged = true;
    }
    gate.setCharging(false);
}

void reassertDischarge(const ChargeGate& gate) {
    if (!gate.chargingIsStopped()) gate.setCharging(true);
    if (gate.adapterIsCut()) return;
    ++gCutRewrites;
    if (gCutRewrites < upkeep::cutRewriteLimit) {
        log("adapter cut released — writing it back (" + cutKeyName(gate) + ", attempt " +
            std::to_string(gCutRewrites) + ")");
        gate.setAdapterCut(true);
        return;
    }
    // Said once an episode: a hold that cannot be written either leaves the
    // discharge in place, and the next tick comes back here. The episode
    // ends with "forced discharge re-armed".
    if (!gDischargeBroken)
        log("⚠️ forced discharge has no effect: the adapter cut will not stay written — holding the "
            "charge "
            "instead");
    gDischargeBroken = true;
    applyState(ChargeState::hold);
}

} // namespace

void reassertState() {
    if (!gGate) return;
    const ChargeGate& gate = *gGate;
    const bool band = gate.mechanism == ChargeGate::Mechanism::firmwareBand;
    gGateReclosed = false;
    switch (gState) {
    case ChargeState::allow:
        if (band) gFirmwareArmed.reset();
        reassertAllow(gate);
        return;
    case ChargeState::hold:
        clearStrayCut(gate);
        if (band)
            reassertFirmwareBand(gate);
        else
            reassertHold(gate);
        return;
    case ChargeState::discharge:
        reassertDischarge(gate);
        return;
    }
}

void verifyGate(bool plugged) {
    if (!gGate) return;
    if (gState != ChargeState::hold || !plugged) {
        gHoldSince.reset();
        return;
    }
    const auto now = platform::clock::now();
    if (!gHoldSince) {
        gHoldSince = now;
        return;
    }
    // A gate that had to be closed again at this tick let the battery charge since the last one.
    const auto charging = gGateReclosed ? std::optional<bool>(true) : chargingNow();
    if (!charging) return;
    auto verdict = upkeep::gateVerdict(*charging, now - *gHoldSince);
    // A hold whose gate had to be closed again proves nothing good: else a key
    // that keeps drifting back would flip the verdict from tick to tick.
    if (verdict == true && gDriftLogged) verdict.reset();
    if (!verdict || verdict == gGateVerified) return;
    gGateVerified = verdict;
    if (*verdict)
        log("limit verified: charging really does stop");
    else
        log("⚠️ the limit has no effect: charging continues despite the stop we asked for (" +
            mechanismName(*gGate) + ")");
}

void verifyDischarge(bool fullyAwake) {
    if (!gGate) return;
    if (gState != ChargeState::discharge || !adapterPresent(gLastPlugged) || !fullyAwake) {
        gCutSince.reset();
        return;
    }
    const auto now = platform::clock::now();
    if (!gCutSince) {
        gCutSince = now;
        return;
    }
    std::optional<int64_t> current;
    if (auto props = SmartBattery::properties()) current = SmartBattery::amperageMA(*props);
    if (!upkeep::dischargeIneffective(now - *gCutSince, current)) return;
    if (!gDischargeBroken) // once an episode, as above
        log("⚠️ forced discharge has no effect: the battery is not running down (" +
            std::to_string(*current) + " mA) — holding the charge instead");
    gDischargeBroken = true;
    applyState(ChargeState::hold);
}
