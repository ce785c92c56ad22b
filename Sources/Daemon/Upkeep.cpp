/*
 * Keeps the gate in the state the tick chose and checks that the hardware obeys. reassertState
 * rewrites the gate for the current gState according to the mechanism. verifyGate times a hold on
 * power and, once a grace period has passed, logs whether charging really stops. verifyDischarge
 * times a discharge and, if the battery does not run down, marks discharge broken and falls back
 * to a hold. Timers, counters and verdicts are kept in globals between ticks.
 */
#include "Upkeep.hpp"

#include "Constants.hpp"
#include "Globals.hpp"
#include "LogFile.hpp"
#include "PowerState.hpp"
#include "Shared/Battery/SmartBattery.hpp"

#include <string>

namespace upkeep {

// No verdict until the matching grace period has passed. Charging is judged after gateFailureGrace
// and gives false; not charging is judged after gateSuccessGrace and gives true.
std::optional<bool> gateVerdict(bool charging, platform::clock::Seconds held) {
    if (charging && held < constants::gateFailureGrace) return std::nullopt;
    if (!charging && held < constants::gateSuccessGrace) return std::nullopt;
    return !charging;
}

// An unknown current never counts as ineffective.
bool dischargeIneffective(platform::clock::Seconds cut, std::optional<int64_t> currentMA) {
    return cut >= constants::dischargeFailureGrace && currentMA && *currentMA > constants::dischargeFloorMA;
}

} // namespace upkeep

namespace {

// Nothing is written when the same band is already armed and charging is stopped. The re-arm
// message is logged only when a different band was armed before, not on the first arming.
void reassertFirmwareBand(const ChargeGate& gate) {
    const FirmwareBand current{gFirmwareUpper, gFirmwareLower};
    if (gFirmwareArmed == current && gate.chargingIsStopped()) return;
    if (gFirmwareArmed && *gFirmwareArmed != current)
        log("firmware band re-armed at " + std::to_string(current.lower) + "–" +
            std::to_string(current.upper) + "%");
    gate.setCharging(true);
    gFirmwareArmed = current;
}

// The drift message is logged only while gDriftLogged is false.
void reassertHold(const ChargeGate& gate) {
    if (gate.chargingIsStopped()) return;
    if (!gDriftLogged) {
        log("gate found open during a hold — closing it again (" + std::string(displayName(gate.mechanism)) +
            ")");
        gDriftLogged = true;
    }
    gate.setCharging(true);
}

// Keeps charging stopped and checks the adapter cut. Each release found bumps gCutRewrites; below
// cutRewriteLimit the cut is written back. Example: with a limit of 3, releases 1 and 2 are
// rewritten and the third marks discharge broken and applies a hold.
void reassertDischarge(const ChargeGate& gate) {
    if (!gate.chargingIsStopped()) gate.setCharging(true);
    if (gate.adapterIsCut()) return;
    ++gCutRewrites;
    if (gCutRewrites < upkeep::cutRewriteLimit) {
        log("adapter cut released — writing it back (" + std::string(keyName(gate.adapterCut).value_or("?")) +
            ", attempt " + std::to_string(gCutRewrites) + ")");
        gate.setAdapterCut(true);
        return;
    }
    gDischargeBroken = true;
    log("⚠️ forced discharge has no effect: the adapter cut will not stay written — holding the charge "
        "instead");
    applyState(ChargeState::hold);
}

} // namespace

void reassertState() {
    if (!gGate) return;
    const ChargeGate& gate = *gGate;
    const bool band = gate.mechanism == ChargeGate::Mechanism::firmwareBand;
    switch (gState) {
    case ChargeState::allow:
        // Forgetting the armed band makes the next hold arm it afresh.
        if (band) gFirmwareArmed.reset();
        return;
    case ChargeState::hold:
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
    // The hold timer runs only while holding on power; anything else resets it.
    if (gState != ChargeState::hold || !plugged) {
        gHoldSince.reset();
        return;
    }
    const auto now = platform::clock::now();
    if (!gHoldSince) {
        gHoldSince = now;
        return;
    }
    // An unknown charging reading leaves the timer and verdict untouched; a verdict is logged only
    // when it differs from the last one.
    const auto charging = chargingNow();
    if (!charging) return;
    const auto verdict = upkeep::gateVerdict(*charging, now - *gHoldSince);
    if (!verdict || verdict == gGateVerified) return;
    gGateVerified = verdict;
    if (*verdict)
        log("limit verified: charging really does stop");
    else
        log("⚠️ the limit has no effect: charging continues despite the stop we asked for (" +
            std::string(displayName(gGate->mechanism)) + ")");
}

void verifyDischarge(bool fullyAwake) {
    if (!gGate) return;
    // The adapter comes from its key, else the last plugged state. Leaving discharge, losing the
    // adapter or a dark wake restarts the timer.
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
    gDischargeBroken = true;
    log("⚠️ forced discharge has no effect: the battery is not running down (" +
        std::to_string(*current) + " mA) — holding the charge instead");
    applyState(ChargeState::hold);
}
