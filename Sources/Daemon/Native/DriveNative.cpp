/*
 * Drives macOS's own limit each tick, keeping its memory in globals. It first learns the user's
 * limit to give back, then either goes idle and hands that limit back, or computes a target,
 * writes it when it changed and otherwise checks it against the mirror. It then publishes a state
 * from the battery current. The decisions are pure functions in `native`; this file copies the
 * globals into and out of them and does the writing and logging.
 */
#include "DriveNative.hpp"

#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Files/Stats.hpp"
#include "Daemon/Tick/Constants.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "HandBack.hpp"
#include "NativeLimit.hpp"
#include "NativePolicy.hpp"
#include "PowerUI.hpp"
#include "Shared/Battery/SmartBattery.hpp"

namespace {

using platform::clock::WallTime;

// The limit is asked only when the client says macOS's limit is on: 0 yields 100 (off), and -1 or
// another error yields nothing.
std::optional<int> readUserLimit() {
    const int enabled = TVMCLEnabled();
    return native::userLimit(enabled, enabled == 1 ? TVMCLLimit() : -1);
}

// macOS's limit as the controller mirrors it; nothing when unreadable.
std::optional<uint8_t> mirror() {
    auto value = readKey("bfG0");
    if (!value || value->empty()) return std::nullopt;
    return value->front();
}

std::optional<int64_t> batteryCurrent() {
    auto props = SmartBattery::properties();
    return props ? SmartBattery::amperageMA(*props) : std::nullopt;
}

// The user's own limit is what goes back when Tovrin leaves; false while it
// cannot be read yet and the tick must wait.
bool learnUserLimit(WallTime now) {
    if (auto before = readUserLimit()) {
        gNativeBefore = *before;
        writeStats();
        log("native limit before Tovrin: " + native::limitText(*before) +
            " \u2014 given back if Tovrin leaves");
        return true;
    }
    // The patience counts from the first failed read; until `nativeBeforePatience` has passed the
    // tick waits, after it "off" is what will be handed back.
    if (!gNativeBeforeSince) gNativeBeforeSince = now;
    if (now - *gNativeBeforeSince < constants::nativeBeforePatience) return false;
    gNativeBefore = native::off;
    writeStats();
    log("native limit before Tovrin unreadable \u2014 will give back \"off\"");
    return true;
}

void publishNativeState(ChargeState state, std::optional<int> target) {
    // Only a change is logged, so ticks staying in one state stay quiet.
    if (state == gState) return;
    gState = state;
    std::string line = "\u2192 state: " + std::string(name(state));
    if (target) line += " (macOS limit " + std::to_string(*target) + "%)";
    log(line);
}

// The limiter is off: macOS gets the user's limit back once, and a limit the
// user then sets in System Settings becomes the one to give back.
void stayIdle() {
    gNativeHotAt.reset();
    // `gNativeIdle` is set only after `handBackNative`, because `handBackNative` returns without
    // writing while it is set.
    if (!gNativeIdle) {
        handBackNative();
        gNativeIdle = true;
    } else if (auto limit = readUserLimit(); limit && gNativeBefore != *limit) {
        gNativeBefore = *limit;
        writeStats();
        log("macOS limit changed in System Settings while Tovrin's is off: " + native::limitText(*limit) +
            " \u2014 kept");
    }
    // Verification and floor belong to a driven target, so they are cleared while idle.
    gGateVerified.reset();
    gNativeFloor.reset();
    publishNativeState(ChargeState::allow, std::nullopt);
}

void nativeWrite(int target, WallTime now) {
    const bool ok = NativeLimit::write(target, native::shouldPrime(target, mirror()));
    // Every write starts the attempt over: drift, override and verification are reset so that
    // `verify` judges the new target from the beginning.
    gNativeWritten = target;
    gNativeAttemptAt = now;
    gNativeNudgedAt = now;
    gNativeHeldTarget.reset();
    gNativeDriftRewritten = false;
    gNativeOverrideLogged = false;
    gGateVerified.reset();
    log("macOS limit \u2192 " + native::limitText(target) + (ok ? "" : " \u26A0\uFE0F refused"));
}

void verifyNative(int target, int held, WallTime now) {
    // `verify` works on values: the globals are packed into an `Attempt`, judged, and every field
    // is copied back, none left out.
    const native::Attempt before{gNativeHeldTarget,     gNativeAttemptAt,      gNativeNudgedAt,
                                 gNativeDriftRewritten, gNativeOverrideLogged, gGateVerified,
                                 gNativeRefused,        gNativeOffStepRefused};
    const auto verdict =
        native::verify(before, target, held, now, [] { return NativeLimit::tempDisabledUntil(); });
    const auto& after = verdict.attempt;
    gNativeHeldTarget = after.heldTarget;
    gNativeAttemptAt = after.attemptAt;
    gNativeNudgedAt = after.nudgedAt;
    gNativeDriftRewritten = after.driftRewritten;
    gNativeOverrideLogged = after.overrideLogged;
    gGateVerified = after.verified;
    gNativeRefused = after.refused;
    gNativeOffStepRefused = after.offStepRefused;
    if (verdict.line) log(*verdict.line);
    // A nudge and a rewrite after drift both resend the same target, without priming.
    if (verdict.resend != native::Resend::none) NativeLimit::write(target, false);
}

} // namespace

void driveNative(const Settings& cfg, int pct, bool adapter, int upper, bool topUp,
                 std::optional<CalDrive> calDrive, bool hot) {
    const auto now = platform::clock::now();

    // Nothing is driven until the limit to give back is known or given up on, so a later hand-back
    // has one.
    if (!gNativeBefore && !learnUserLimit(now)) return;

    // Idle only when neither the limiter, a calibration nor a top-up asks for a target.
    if (!cfg.enabled && !calDrive && !topUp) {
        stayIdle();
        return;
    }
    if (gNativeIdle) {
        gNativeIdle = false;
        // Leaving idle, the last written value is forgotten, so the comparison below writes the
        // target even when it equals the one written before idling.
        gNativeWritten.reset(); // written again below
    }

    const auto t = native::target({.pct = pct,
                                   .upper = upper,
                                   .limit = cfg.limit,
                                   .topUp = topUp,
                                   .adapter = adapter,
                                   .discharge = cfg.discharge,
                                   .cal = calDrive,
                                   .hot = hot,
                                   .holdAt = gNativeHoldAt,
                                   .hotAt = gNativeHotAt,
                                   .refused = gNativeRefused,
                                   .offStepRefused = gNativeOffStepRefused});
    gNativeHotAt = t.hotAt;
    gNativeFloor = t.floor;
    gNativeHoldAt = t.holdAt;
    gNativeAttemptAt = native::attemptStart(adapter, gNativeAttemptAt, now);

    // A changed target is written now and checked on later ticks; an unchanged one is checked
    // against the mirror, and only while plugged in.
    if (gNativeWritten != t.target) {
        nativeWrite(t.target, now);
    } else if (adapter) {
        if (auto held = mirror()) {
            verifyNative(t.target, *held, now);
        } else if (!gNativeNoMirrorLogged) {
            gNativeNoMirrorLogged = true;
            log("no bfG0 on this Mac \u2014 the macOS limit is set but can't be read back");
        }
    }

    publishNativeState(native::publishedState({.currentMA = batteryCurrent(),
                                               .adapter = adapter,
                                               .target = t.target,
                                               .pct = pct,
                                               .current = gState}),
                       t.target);
}

void restartNativeAttempt(WallTime now) {
    gNativeAttemptAt = now;
    gNativeNudgedAt = now;
}
