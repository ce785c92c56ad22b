/*
 * Holds the steps of a calibration run as functions of the state they are handed; the clock, the
 * gauge, the files and the log are left to the caller. start, enter, finish and stop move the
 * state between phases. advance runs once per tick: it checks for a stall first, then tests the
 * current phase's exit condition, and it reports the step without taking it.
 */
#include "CalibrationSequence.hpp"

#include "Daemon/Tick/Constants.hpp"

#include <algorithm>

namespace calibration {

namespace {

std::string orQuestionMark(const std::optional<int64_t>& value) {
    return value ? std::to_string(*value) : "?";
}

// Picks one figure out of an optional reading through a pointer to member, so a missing reading
// and a missing figure both give nothing.
std::optional<int64_t> field(const std::optional<GaugeReading>& reading,
                             std::optional<int64_t> GaugeReading::*member) {
    return reading ? (*reading).*member : std::nullopt;
}

} // namespace

int64_t drainFloor(int64_t calDrain) {
    // Example: a calDrain below lowestDrainFloor comes back as lowestDrainFloor, and one above
    // highestLimit comes back as highestLimit.
    return std::clamp(calDrain, constants::lowestDrainFloor, constants::highestLimit);
}

int64_t restoreTarget(int64_t limit) {
    return std::clamp(limit, constants::lowestLimit, constants::highestLimit);
}

std::optional<CalDrive> drive(CalPhase phase, int64_t drainFloor, int64_t restoreTarget) {
    switch (phase) {
    case CalPhase::idle:
        return std::nullopt;
    case CalPhase::fill:
    case CalPhase::refill:
    case CalPhase::soak:
        // Fill, refill and soak all ask for the same drive, true with 100; drain and restore ask
        // for false with the bounded floor or the bounded target.
        return CalDrive{true, 100};
    case CalPhase::drain:
        return CalDrive{false, drainFloor};
    case CalPhase::restore:
        return CalDrive{false, restoreTarget};
    }
    return std::nullopt;
}

void start(CalibrationState& state, double now, const std::optional<GaugeReading>& before) {
    state.phase = CalPhase::fill;
    // All three clocks start together, and the previous run's banked soak, starting gauge and
    // failure are cleared.
    state.startedAt = state.phaseSince = state.lastTick = now;
    state.soakBanked = 0;
    state.before = before;
    state.lastFailure.reset();
}

void enter(CalibrationState& state, CalPhase phase, double now) {
    state.phase = phase;
    state.phaseSince = now;
    state.soakBanked = 0;
}

void finish(CalibrationState& state, const std::optional<GaugeReading>& after, double now) {
    CalRun run;
    run.at = now;
    run.beforeRaw = field(state.before, &GaugeReading::raw);
    run.beforeNominal = field(state.before, &GaugeReading::nominal);
    run.cyclesBefore = field(state.before, &GaugeReading::cycles);
    run.afterRaw = field(after, &GaugeReading::raw);
    run.afterNominal = field(after, &GaugeReading::nominal);
    run.cyclesAfter = field(after, &GaugeReading::cycles);
    run.design = field(after, &GaugeReading::design);
    // The design capacity comes from the reading after the run, and falls back to the one before
    // when the gauge reported none at the end.
    if (!run.design) run.design = field(state.before, &GaugeReading::design);
    state.runs.push_back(run);
    // Runs are kept oldest first, so trimming erases from the front: with 41 runs, one is erased
    // and the newest 40 remain.
    if (state.runs.size() > mostCalRuns)
        state.runs.erase(state.runs.begin(), state.runs.end() - static_cast<std::ptrdiff_t>(mostCalRuns));
    state.phase = CalPhase::idle;
    state.soakBanked = 0;
    state.before.reset();
    state.lastFailure.reset();
}

CalPhase stop(CalibrationState& state, const std::optional<std::string>& reason,
              const std::optional<CalPhase>& phase) {
    // Taken before the phase is reset to idle, so without an explicit phase the failure is charged
    // to the phase that was running.
    const CalPhase failed = phase.value_or(state.phase);
    state.phase = CalPhase::idle;
    state.soakBanked = 0;
    state.before.reset();
    state.lastFailure.reset();
    if (reason) state.lastFailure = CalFailure{*reason, failed};
    return failed;
}

Advance advance(CalibrationState& state, const Readings& in) {
    if (state.phase == CalPhase::idle) return {};
    Advance next;
    const double inPhase = in.now - state.phaseSince;
    // The stall test comes before the phase's own exit test: a phase that has run longer than
    // calStall stalls even if its exit condition holds on this tick.
    if (inPhase > constants::calStall.count()) {
        next = {Step::stall, state.phase};
    } else {
        switch (state.phase) {
        case CalPhase::idle:
            break;
        case CalPhase::fill:
            if (in.pct >= 100) next = {Step::enter, CalPhase::drain};
            break;
        case CalPhase::drain:
            if (in.pct <= in.drainFloor) next = {Step::enter, CalPhase::refill};
            break;
        case CalPhase::refill:
            if (in.pct >= 100) next = {Step::enter, CalPhase::soak};
            break;
        case CalPhase::soak:
            // Only time at full charge on the adapter counts; a long gap
            // (sleep, a stalled loop) adds no more than one step, and a clock
            // set back adds nothing.
            if (in.adapter && in.pct >= 100 && state.lastTick > 0)
                state.soakBanked +=
                    std::clamp(in.now - state.lastTick, 0.0, constants::soakStepLimit.count());
            // Checked even when nothing was banked on this tick, so a soakSeconds of 0 moves on to
            // restore at once.
            if (state.soakBanked >= in.soakSeconds) next = {Step::enter, CalPhase::restore};
            break;
        case CalPhase::restore:
            if (in.pct <= in.restoreTarget) next = {Step::finish, CalPhase::idle};
            break;
        }
    }
    // Set on every tick of a run, stalls included; the early return above means it is never
    // updated while idle.
    state.lastTick = in.now;
    return next;
}

std::string startedLine(const std::optional<GaugeReading>& before) {
    const auto raw = field(before, &GaugeReading::raw);
    return "calibration started \u2014 capacity before: " + (raw ? std::to_string(*raw) + " mAh" : "unknown");
}

std::string enteredLine(CalPhase phase) {
    return "calibration \u2192 " + std::string(name(phase));
}

std::string finishedLine(const std::optional<GaugeReading>& before,
                         const std::optional<GaugeReading>& after) {
    return "calibration finished \u2014 capacity " + orQuestionMark(field(before, &GaugeReading::raw)) +
           " mAh \u2192 " + orQuestionMark(field(after, &GaugeReading::raw)) + " mAh, " +
           orQuestionMark(field(after, &GaugeReading::cycles)) + " cycles";
}

std::string stoppedLine(const std::optional<std::string>& reason, CalPhase phase) {
    if (!reason) return "calibration cancelled";
    return "calibration stopped: " + *reason + " at the " + std::string(name(phase)) + " step";
}

} // namespace calibration
