#include "SleepWake.hpp"

#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Native/DriveNative.hpp"
#include "Daemon/Tick/Constants.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Daemon/Tick/PowerEvents.hpp"
#include "Daemon/Tick/PowerState.hpp"
#include "Daemon/Tick/Tick.hpp"
#include "Platform/ScheduledWake.hpp"
#include "Platform/SystemPower.hpp"
#include "Shared/Battery/SmartBattery.hpp"
#include "SleepPlan.hpp"

#include <chrono>
#include <string>

namespace {

// From the capacity the percentage counts in and the present current. A worn
// battery holds less than its design capacity and fills faster: estimated
// from the design capacity, the wake would come after the limit had passed.
int minutesToCharge(int from, int to) {
    std::optional<int64_t> capacity, current;
    if (auto props = SmartBattery::properties()) {
        capacity = SmartBattery::fullChargeMAh(*props);
        if (!capacity) capacity = SmartBattery::mAh(*props, "DesignCapacity");
        current = SmartBattery::amperageMA(*props);
    }
    return ::minutesToCharge(from, to, capacity, current);
}

} // namespace

void systemPowerCallback(uint32_t type, long long message, std::optional<uint32_t>) {
    using namespace platform::power;
    switch (type) {
    case kIOMessageCanSystemSleep:
        PowerEvents::allowPowerChange(message);
        break;
    case kIOMessageSystemWillSleep:
        // The night's plan is written before the sleep may go ahead.
        prepareForSleep();
        gSleepPendingSince = platform::clock::now();
        gCutSince.reset();
        PowerEvents::allowPowerChange(message);
        break;
    case kIOMessageSystemHasPoweredOn:
        gSleepPendingSince.reset();
        gCutSince.reset(); // a forced discharge is judged afresh from the wake
        cancelScheduledWake();
        restartNativeAttempt(platform::clock::now()); // the night never counts toward a refusal
        evaluate();
        break;
    default:
        break;
    }
}

void prepareForSleep() {
    // macOS's own limit keeps working while the Mac sleeps.
    if (gDormant || !gGate || gGate->mechanism == ChargeGate::Mechanism::nativeLimit) return;
    cancelScheduledWake();
    const auto reading = tickPower();
    if (!reading) return;

    SleepInputs in;
    in.calibrating = gCal.phase != CalPhase::idle;
    in.settings = readConfig(gConfigPath);
    const Settings cfg = in.settings.value_or(Settings{});
    in.band = policy::bounds(in.settings ? cfg.limit : gCliLimit, gCliLower, cfg.hysteresis);
    in.adapter = reading->adapter;
    in.pct = reading->power.pct;

    const SleepPlan plan = planSleep(in);
    switch (plan.kind()) {
    case SleepPlan::Kind::freeze:
        applyState(ChargeState::hold);
        log("veille à " + std::to_string(in.pct) + "% \u2014 grille fermée pour la nuit (plage " +
            std::to_string(in.band.lower) + "\u2013" + std::to_string(in.band.upper) + "%)");
        break;
    case SleepPlan::Kind::carryOn:
        // The gate stays as the last tick left it; the wake stops the charge on time.
        scheduleWake(minutesToCharge(in.pct, plan.target()));
        break;
    case SleepPlan::Kind::leaveAlone:
        break;
    }
}

void scheduleWake(int minutes) {
    cancelScheduledWake();
    const auto date = platform::clock::now() + std::chrono::minutes(minutes);
    if (platform::power::scheduleWake(date, constants::wakeEventID, constants::wakeEventType) ==
        platform::kIOReturnSuccess) {
        gScheduledWake = date;
        log("réveil programmé dans " + std::to_string(minutes) + " min pour reprendre la charge en main");
    } else {
        log("\u26A0\uFE0F impossible de programmer un réveil \u2014 la limite sera réappliquée au prochain "
            "réveil");
    }
}

void cancelScheduledWake() {
    if (!gScheduledWake) return;
    platform::power::cancelScheduledWake(*gScheduledWake, constants::wakeEventID, constants::wakeEventType);
    gScheduledWake.reset();
}
