/*
 * Undoes, once at start, what a previous run left set on a system whose charge keys are closed,
 * then publishes each tick without writing any charge key. handBackLockedSystem clears an adapter
 * cut, hands the MagSafe light back, cancels calibration, and clears pending requests and the
 * Top-up time, returning one log line for each thing it handed back. observeLockedSystem reads the
 * power state and records it in the globals, status.json and the history.
 */
#include "LockedSystem.hpp"

#include "Daemon/Calibration/Calibration.hpp"
#include "Daemon/Calibration/CalibrationSequence.hpp"
#include "Daemon/Files/Settings.hpp"
#include "Daemon/Files/Stats.hpp"
#include "Daemon/Files/StatusFile.hpp"
#include "Daemon/Gate/RestoreOnExit.hpp"
#include "Daemon/History/HistoryRecorder.hpp"
#include "Daemon/Tick/Constants.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Daemon/Tick/Policy.hpp"
#include "Daemon/Tick/PowerState.hpp"

#include <algorithm>

// With both flags set this gives "pending calibration and Top-up request cleared"; with only topUp
// set, "pending Top-up request cleared".
std::optional<std::string> pendingRequestsLine(bool calibrate, bool topUp) {
    if (!calibrate && !topUp) return std::nullopt;
    std::string line = "pending ";
    if (calibrate) line += "calibration";
    if (calibrate && topUp) line += " and ";
    if (topUp) line += "Top-up";
    return line + " request cleared";
}

std::vector<std::string> handBackLockedSystem() {
    // A cut adapter first: with it the Mac would run its battery down.
    std::vector<std::string> lines = clearLeftoverAdapterCut();

    // The key is written only when it reads back non-empty with a first byte other than the system
    // value; an unreadable or empty key is left as it is and logs nothing.
    auto light = readKey("ACLC");
    if (light && !light->empty() && light->front() != constants::LED_SYSTEM)
        lines.emplace_back(writeKey("ACLC", {constants::LED_SYSTEM})
                               ? "MagSafe light handed back to macOS"
                               : "\u26A0\uFE0F MagSafe light could not be handed back to macOS");

    if (gCal.phase != CalPhase::idle) {
        stopCalibration();
        lines.emplace_back("calibration in progress cancelled");
    }

    if (auto cfg = readConfig(gConfigPath)) {
        // config.json is rewritten only when a request was pending, so a config with no pending
        // request is left untouched.
        if (auto line = pendingRequestsLine(cfg->calibrate, cfg->topUp)) {
            writeConfig(*cfg, {.topUp = false, .resetStats = std::nullopt, .calibrate = false});
            lines.push_back(*line);
        }
    }

    // Stats are written only when a Top-up time was actually set.
    if (gTopUpSince != 0) {
        gTopUpSince = 0;
        writeStats();
    }
    return lines;
}

void observeLockedSystem() {
    // "--limit" does not apply: nothing is held, and the status says what config.json asks.
    const Settings cfg = readConfig(gConfigPath).value_or(Settings{});
    const auto reading = tickPower();
    // Without a reading the tick publishes nothing, and the globals keep their last values.
    if (!reading) return;
    const PowerReading& power = reading->power;
    const bool adapter = reading->adapter;
    gLastPct = power.pct;
    gLastPlugged = power.plugged;
    gState = ChargeState::allow; // what the system is left in

    const auto temp = readTemp();
    writeStatus({.state = ChargeState::allow,
                 .pct = power.pct,
                 .plugged = adapter,
                 .upper = std::clamp(cfg.limit, constants::lowestLimit, constants::highestLimit),
                 .enabled = cfg.enabled,
                 .discharge = false,
                 .hot = false,
                 .temp = temp,
                 .topUp = false,
                 .calDrainTarget = calibration::drainFloor(cfg.calDrain),
                 .calSoakSeconds = policy::soakSeconds(cfg.calSoakMinutes)});
    recordSample(power.pct, "allow", adapter, false, temp, cfg);
}
