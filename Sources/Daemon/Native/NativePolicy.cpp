/*
 * Makes the decisions of driving macOS's limit as functions of values. `target` combines hold
 * point, calibration, top-up, heat and the refusals learned into one percentage. `publishedState`
 * reads the battery current. `verify` compares the mirror with the target across ticks and
 * escalates from quiet nudges to one rewrite to a logged refusal. All state passes in and out by
 * value, so the caller keeps it between ticks.
 */
#include "NativePolicy.hpp"

#include "Daemon/Tick/Constants.hpp"
#include "Platform/UtcStamp.hpp"

#include <algorithm>
#include <ctime>

namespace native {

namespace {

using namespace constants;

bool onClientStep(int percent) {
    return percent >= nativeLowestStep && percent % 5 == 0;
}

// Calibration targets arrive as 64-bit values and are clamped to 0...100 before becoming an int.
int percent(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, 0, off));
}

std::string heldText(int target, int held) {
    return std::to_string(target) + "% on this Mac (bfG0 reads " + std::to_string(held) + ")";
}

} // namespace

std::string limitText(int64_t value) {
    return value == off ? "off" : std::to_string(value) + "%";
}

std::optional<int> userLimit(int enabled, int limit) {
    // E.g. enabled 1 with limit 120 gives 100; enabled 1 with limit 0, or enabled -1, gives
    // nothing.
    if (enabled == 0) return off;
    if (enabled == 1 && limit >= 1) return std::min(limit, off);
    return std::nullopt;
}

int handBackValue(int64_t before) {
    // E.g. 85 goes back as 85, while 87 goes back as off.
    return before >= nativeLowestStep && before <= off && before % 5 == 0 ? static_cast<int>(before) : off;
}

Target target(const TargetInputs& in) {
    std::optional<int> holdPoint;
    // Kept only while plugged in above the limit with no top-up, discharge or calibration, and at
    // the first percentage seen: at 92% over an upper of 80 it is 92, and next tick at 91% it
    // stays 92 through `holdAt`.
    if (!in.topUp && in.adapter && !in.discharge && !in.cal && in.pct > in.upper)
        holdPoint = in.holdAt.value_or(in.pct);

    int base = 0;
    if (in.cal)
        base = in.cal->charge ? off : percent(in.cal->target);
    else if (in.topUp)
        base = off;
    else
        base = std::max(holdPoint.value_or(0), in.upper);

    Target out;
    out.target = base;
    if (in.hot && in.adapter) {
        // The first hot tick freezes `pct` (at least 1), and later hot ticks reuse `hotAt`, so the
        // target never rises above the level at which heat began; out of heat, `hotAt` comes back
        // empty and the freeze ends.
        const int frozen = std::max(in.hotAt.value_or(in.pct), 1);
        out.target = std::min(base, frozen);
        out.hotAt = frozen;
    }
    // A target at or below the highest refused one is lifted to the lowest step, and an off-step
    // one above the lowest step rounds down, so 87 becomes 85.
    if (in.refused && out.target <= *in.refused) out.target = nativeLowestStep;
    if (in.offStepRefused && out.target > nativeLowestStep) out.target -= out.target % 5;
    out.target = std::clamp(out.target, 1, off);
    // `floor` is set only when a refusal reaches the configured limit and that limit lies below
    // the lowest step.
    if (in.refused && *in.refused >= in.limit && in.limit < nativeLowestStep) out.floor = nativeLowestStep;
    out.holdAt = holdPoint;
    return out;
}

bool shouldPrime(int target, std::optional<uint8_t> mirror) {
    // E.g. a target of 60 primes when bfG0 reads 0 or 90, and not when it reads 75.
    return target < nativeLowestStep && mirror && (*mirror == 0 || *mirror > nativeLowestStep);
}

ChargeState publishedState(const StateInputs& in) {
    const bool nothingToHold = !in.adapter || in.target == off;
    const bool belowRestingBand = in.pct < in.target - nativeRestingBand;
    // Without a current reading, the state comes from the percentages alone.
    if (!in.currentMA) return nothingToHold || belowRestingBand ? ChargeState::allow : ChargeState::hold;
    const int64_t current = *in.currentMA;
    if (current > nativeChargingMA) return ChargeState::allow;
    // A small positive current keeps "allow" only when already allowing or nothing is held, so the
    // state does not flap between `nativeStillMA` and `nativeChargingMA`.
    if (current > nativeStillMA && (nothingToHold || in.current == ChargeState::allow))
        return ChargeState::allow;
    if (current <= nativeStillMA && nothingToHold) return ChargeState::allow;
    if (belowRestingBand) return ChargeState::allow;
    // Discharge shows only when the current is below `dischargeFloorMA` while the battery is above
    // the target.
    if (current < dischargeFloorMA && in.pct > in.target) return ChargeState::discharge;
    return ChargeState::hold;
}

WallTime attemptStart(bool adapter, WallTime attemptAt, WallTime now) {
    return adapter ? attemptAt : now;
}

Verdict verify(const Attempt& attempt, int target, int held, WallTime now,
               const std::function<std::optional<WallTime>()>& chargeToFullUntil) {
    Verdict v{attempt, Resend::none, std::nullopt};
    Attempt& a = v.attempt;
    const auto since = [&](WallTime t) { return now - t; };

    // The mirror reads 0 for no limit, so off is held at 0; any other target must match the byte
    // exactly.
    if ((target == off && held == 0) || (target < off && held == target)) {
        if (a.verified != true) {
            a.verified = true;
            v.line = "limit verified: macOS holds " +
                     (target == off ? std::string("no limit") : limitText(target)) + " (bfG0)";
        }
        a.heldTarget = target;
        a.driftRewritten = false;
        a.overrideLogged = false;
        return v;
    }

    // A target the mirror showed before and no longer shows: macOS moved away from it rather than
    // never taking it.
    if (a.heldTarget == target) { // held before, and no longer
        // A charge-to-full asked in the Battery menu is waited out, with no rewrite and no refusal
        // counted.
        if (auto until = chargeToFullUntil(); until && *until > now) {
            if (!a.overrideLogged) {
                a.overrideLogged = true;
                v.line = "macOS charges to full until " + dateText(*until) +
                         " (asked in the Battery menu) \u2014 Tovrin waits";
            }
            a.verified.reset();
            return v;
        }
        // After drift: wait `nativeSettle` from the attempt's start, rewrite once and restart the
        // clock, then after `nativeRefusal` log once and keep watching without recording a
        // refusal.
        if (since(a.attemptAt) < nativeSettle) return v;
        if (!a.driftRewritten) {
            a.driftRewritten = true;
            a.attemptAt = now;
            v.resend = Resend::again;
            v.line = "macOS limit changed outside Tovrin (bfG0 reads " + std::to_string(held) +
                     ") \u2014 setting " + std::to_string(target) + "% again";
            return v;
        }
        if (since(a.attemptAt) >= nativeRefusal && !a.overrideLogged) {
            a.overrideLogged = true;
            a.verified.reset();
            v.line = "macOS keeps its own limit for now (bfG0 reads " + std::to_string(held) +
                     ") \u2014 watching, no alarm";
        }
        return v;
    }

    // A target never held is resent quietly every `nativeNudge` until `nativeRefusal` has passed
    // since the attempt began.
    if (since(a.attemptAt) < nativeRefusal) {
        if (since(a.nudgedAt) >= nativeNudge) {
            a.nudgedAt = now;
            v.resend = Resend::nudge;
        }
        return v;
    }
    // Then a client step still not held is flagged once, since `verified == false` stops repeats.
    // An off-step target sets `offStepRefused` so `target` rounds down. A lower one raises
    // `refused` so `target` lifts such targets.
    if (onClientStep(target)) {
        if (a.verified == false) return v;
        a.verified = false;
        v.line = "\u26A0\uFE0F the limit has no effect: macOS doesn't hold " + std::to_string(target) +
                 "% (bfG0 reads " + std::to_string(held) + ")";
    } else if (target >= nativeLowestStep) {
        a.offStepRefused = true;
        v.line = "\u26A0\uFE0F macOS won't hold " + heldText(target, held) + " \u2014 holding " +
                 std::to_string(target - target % 5) + "% instead";
    } else {
        a.refused = std::max(target, a.refused.value_or(0));
        v.line = "\u26A0\uFE0F macOS won't hold " + heldText(target, held) + " \u2014 holding 80% instead";
    }
    return v;
}

std::string dateText(WallTime date) {
    const double seconds = std::chrono::duration<double>(date.time_since_epoch()).count();
    return platform::utcStamp(seconds, "%Y-%m-%d %H:%M:%S +0000");
}

} // namespace native
