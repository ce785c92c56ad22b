/*
 * Runs one pass of the service's decision. It returns early when the service is passive, while the
 * system is locked, or while a sleep is pending. Otherwise it reads the settings and the battery,
 * moves calibration and any top-up along, and picks the band. It then decides discharge and heat
 * pause and applies the state, either through the native driver or through policy::decide followed
 * by reassert and verify. Last it sets the light, logs the summary line when it changes, and
 * writes the status and a history sample. Memories between passes live in globals: last settings,
 * state, timers and flags.
 */
#include "Tick.hpp"

#include "Constants.hpp"
#include "Daemon/Calibration/Calibration.hpp"
#include "Daemon/Calibration/CalibrationSequence.hpp"
#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Files/Settings.hpp"
#include "Daemon/Files/Stats.hpp"
#include "Daemon/Files/StatusFile.hpp"
#include "Daemon/Gate/Upkeep.hpp"
#include "Daemon/History/HistoryRecorder.hpp"
#include "Daemon/Light/MagSafeLight.hpp"
#include "Daemon/Links/ControllerLink.hpp"
#include "Daemon/Locked/LockedSystem.hpp"
#include "Daemon/Native/DriveNative.hpp"
#include "Globals.hpp"
#include "OneShotRequests.hpp"
#include "Policy.hpp"
#include "PowerState.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

namespace {

// The settings file when it can be read, passed through oneshot::hideHandled first; otherwise
// defaults whose limit comes from the command line.
Settings settingsOrDefaults() {
    if (auto settings = readConfig(gConfigPath)) {
        oneshot::hideHandled(*settings);
        return *settings;
    }
    Settings defaults;
    defaults.limit = gCliLimit;
    return defaults;
}

// Compares this tick's limit, enabled and discharge with the previous tick's, then always stores
// the new values. On the first tick gLastLimit is still below 0, so nothing counts as changed.
// Example: a stored 80 and a setting of 75 give true; a setting of -5 is stored as 0.
bool settingsChanged(const Settings& cfg) {
    // A stored limit below 0 means no tick yet, so a negative setting is kept
    // as 0: it gives the same band, and a later change from it still counts.
    const int limit = static_cast<int>(std::clamp<int64_t>(cfg.limit, 0, INT32_MAX));
    const bool changed = gLastLimit >= 0 && (limit != gLastLimit || cfg.enabled != gLastEnabled ||
                                             cfg.discharge != gLastDischarge);
    gLastLimit = limit;
    gLastEnabled = cfg.enabled;
    gLastDischarge = cfg.discharge;
    return changed;
}

// Acts only while discharge is marked broken. On a settings change the adapter key is not read and
// nullopt is passed; otherwise the key's reading goes in together with the plugged state from the
// previous tick.
void rearmDischarge(bool changed) {
    if (!gDischargeBroken) return;
    const auto reason =
        policy::dischargeRearmReason(changed, changed ? std::nullopt : adapterFromKey(), gLastPlugged);
    if (!reason) return;
    gDischargeBroken = false;
    log("forced discharge re-armed (" + std::string(*reason) + ")");
}

// Carries the top-up request on; true while it runs.
bool followTopUp(Settings& cfg, bool calibrating, bool adapter, double now) {
    // While no end is reported, stats are written only when the start time moved. An end clears
    // the one-shot, zeroes the start and writes stats before logging which end it was.
    const auto step = policy::topUp({cfg.topUp, calibrating, adapter, cfg.topUpHours, gTopUpSince, now});
    if (step.end == policy::TopUpEnd::none) {
        if (step.since != gTopUpSince) {
            gTopUpSince = step.since;
            writeStats();
        }
        return step.active;
    }
    oneshot::clear(cfg, &Settings::topUp);
    gTopUpSince = 0;
    writeStats();
    if (step.end == policy::TopUpEnd::expired)
        log("Top Up dropped after " + std::to_string(cfg.topUpHours) + "h");
    else
        log("Top Up finished (unplugged)");
    return false;
}

} // namespace

// A purge makes the service passive only when the gate mechanism is macOS's native limit.
bool isPassive() {
    const bool native = gGate && gGate->mechanism == ChargeGate::Mechanism::nativeLimit;
    return gDormant || gReleased || (gPurged && native);
}

void evaluate() {
    const bool native = gGate && gGate->mechanism == ChargeGate::Mechanism::nativeLimit;
    // A passive service reads nothing and only hands the light back when it is not already on the
    // system mode.
    if (isPassive()) {
        // The light goes back to macOS with everything else, once.
        if (gMode != LedMode::system) handBackLight();
        return;
    }
    if (gSystemLocked) {
        observeLockedSystem();
        return;
    }

    const auto now = platform::clock::now();
    // Ticks are skipped until the pending sleep is older than sleepPendingLimit; then the marker
    // is cleared and the native attempt's clock restarts.
    if (gSleepPendingSince) {
        if (now - *gSleepPendingSince < constants::sleepPendingLimit) return;
        gSleepPendingSince.reset();
        // The Mac may have slept, and a timer can run before the wake's
        // message: the night must not count toward a refusal of macOS's limit.
        restartNativeAttempt(now);
    }

    Settings cfg = settingsOrDefaults();
    const policy::Band configured = policy::bounds(cfg.limit, gCliLower, cfg.hysteresis);
    // `configured` stays the user's band for the status file; `band` may be swapped for the top-up
    // band below.
    policy::Band band = configured;
    gBlinkSeconds = cfg.blinkSeconds;

    if (cfg.resetStats) {
        resetProtectedTime();
        oneshot::clear(cfg, &Settings::resetStats);
        log("stats reset");
    }

    // Must run before rearmDischarge, which needs `changed`. It also updates the memories even
    // when the power reading below fails.
    const bool changed = settingsChanged(cfg);
    rearmDischarge(changed);

    const auto reading = tickPower();
    if (!reading) return;
    const PowerReading& power = reading->power;
    const bool adapter = reading->adapter;
    const int pct = power.pct;
    // Set only after rearmDischarge, so that call still saw the plugged state from the previous
    // tick.
    gLastPct = pct;
    gLastPlugged = power.plugged;
    // Without the controller nothing is written: the state stays what the
    // controller last took, and that is what the status says.
    const bool controllerUp = controller::linked();

    // A calibration request starts a run (and ends a pending top-up); its
    // withdrawal cancels the run. The phase's drive overrides the band below.
    if (cfg.calibrate && gCal.phase == CalPhase::idle) {
        startCalibration();
        // Starting a calibration drops a pending top-up and zeroes its start time.
        if (cfg.topUp) {
            gTopUpSince = 0;
            writeStats();
            oneshot::clear(cfg, &Settings::topUp);
        }
    } else if (!cfg.calibrate && gCal.phase != CalPhase::idle) {
        stopCalibration();
    }
    const int64_t drainFloor = calibration::drainFloor(cfg.calDrain);
    const int64_t restoreTarget = calibration::restoreTarget(cfg.limit);
    const int64_t soakSeconds = policy::soakSeconds(cfg.calSoakMinutes);
    // When advanceCalibration returns true, the calibrate one-shot is cleared from the settings.
    if (advanceCalibration(pct, adapter, restoreTarget, drainFloor, static_cast<double>(soakSeconds)))
        oneshot::clear(cfg, &Settings::calibrate);
    // Taken after advanceCalibration, so the drive follows the phase as it stands now.
    const std::optional<CalDrive> cal = calibration::drive(gCal.phase, drainFloor, restoreTarget);

    const bool topUp = followTopUp(cfg, cal.has_value(), adapter, platform::clock::secondsSince1970(now));
    if (topUp) band = policy::topUpBand;

    const bool dischargeWanted =
        policy::dischargeWanted(cfg.discharge, dischargeSupported, gDischargeBroken, topUp);
    // In a dark wake the discharge is forced off. `dischargeWanted` is still what the summary and
    // the status report. The message is logged once per dark stretch, and only when the charge is
    // above the band. A full wake resets the flag.
    const bool fullWake = policy::isFullWake(systemCapabilities());
    bool discharge = dischargeWanted;
    if (fullWake) {
        gDarkWakeLogged = false;
    } else {
        discharge = false;
        if (dischargeWanted && pct > band.upper && !gDarkWakeLogged) {
            log("réveil de maintenance à " + std::to_string(pct) + "% — la décharge attend le vrai réveil");
            gDarkWakeLogged = true;
        }
    }

    // The effective band, including the top-up band, is what reassertFirmwareBand arms.
    gFirmwareUpper = band.upper;
    gFirmwareLower = band.lower;

    const auto temp = readTemp();
    // The previous paused flag is passed back into heatPaused along with the plug state,
    // temperature and limit.
    gThermalPaused = policy::heatPaused(cfg.thermal, power.plugged, temp, cfg.thermalLimit, gThermalPaused);

    // Stats are rewritten only when the at-limit flag flips.
    const bool atLimit = policy::atLimit(changed, cfg.enabled, pct, band, gAtLimit);
    if (gAtLimit != atLimit) {
        gAtLimit = atLimit;
        writeStats();
    }

    // On macOS's own limit the native policy decides and verifies instead;
    // it too needs the controller, which mirrors macOS's limit.
    if (controllerUp && native) {
        driveNative(cfg, pct, adapter, band.upper, topUp, cal, gThermalPaused);
    } else if (controllerUp) {
        // Applies the decided state, then re-writes it to the gate and checks that the hardware
        // obeys. verifyDischarge only judges in a full wake.
        applyState(policy::decide({.enabled = cfg.enabled,
                                   .cal = cal,
                                   .hot = gThermalPaused,
                                   .pct = pct,
                                   .plugged = power.plugged,
                                   .adapter = adapter,
                                   .discharge = discharge,
                                   .dischargeSupported = dischargeSupported,
                                   .dischargeBroken = gDischargeBroken,
                                   .band = band,
                                   .atLimit = atLimit,
                                   .current = gState}));
        reassertState();
        verifyGate(power.plugged);
        verifyDischarge(fullWake);
    }

    // Computed and shown even when the controller is down.
    gMode = policy::lightMode(cfg.led, adapter, gState, cfg.enabled, cal, pct, band.upper);
    showLightMode(gMode);

    const auto line = policy::summaryLine({.upper = band.upper,
                                           .enabled = cfg.enabled,
                                           .topUp = topUp,
                                           .discharge = dischargeWanted,
                                           .hot = gThermalPaused,
                                           .cal = cal,
                                           .calPhase = name(gCal.phase),
                                           .pct = pct,
                                           .temp = temp,
                                           .plugged = power.plugged,
                                           .state = gState,
                                           .mode = gMode});
    // Logged only when the line differs from the last one logged, so a steady state writes
    // nothing.
    if (line != gLastDesc) {
        log(line);
        gLastDesc = line;
    }

    // The status reports the adapter reading as `plugged`, and the configured upper limit rather
    // than the top-up band.
    writeStatus({.state = gState,
                 .pct = gLastPct,
                 .plugged = adapter,
                 .upper = configured.upper,
                 .enabled = cfg.enabled,
                 .discharge = dischargeWanted,
                 .hot = gThermalPaused,
                 .temp = temp,
                 .topUp = topUp,
                 .calDrainTarget = drainFloor,
                 .calSoakSeconds = soakSeconds});
    recordSample(pct, std::string(name(gState)), adapter, gThermalPaused, temp, cfg);
}
