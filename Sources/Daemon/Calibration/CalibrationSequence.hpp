#pragma once

#include "CalibrationState.hpp"
#include "Daemon/Tick/CalDrive.hpp"

#include <cstdint>
#include <optional>
#include <string>

// The run's steps as functions of the state and the readings: fill to 100 %,
// drain to the floor, refill, soak at full charge, restore to the limit.
namespace calibration {

// The drain floor and the restore target as the run uses them. Whatever
// config.json says, a forced discharge never heads below 10 % (the gauge finds
// its low reference well before empty) nor the restore below the lowest limit.
int64_t drainFloor(int64_t calDrain);
int64_t restoreTarget(int64_t limit);

// What the phase asks of the charger, given the bounded floor and target;
// nothing while idle.
std::optional<CalDrive> drive(CalPhase phase, int64_t drainFloor, int64_t restoreTarget);

// A new run at `now`, with the gauge as it reads before it.
void start(CalibrationState& state, double now, const std::optional<GaugeReading>& before);
void enter(CalibrationState& state, CalPhase phase, double now);
// Records the run (the oldest dropped past 40) and goes idle.
void finish(CalibrationState& state, const std::optional<GaugeReading>& after, double now);
// Goes idle; a reason records the failure in `phase` (else the current one),
// none clears it. The phase the failure is charged to.
CalPhase stop(CalibrationState& state, const std::optional<std::string>& reason,
              const std::optional<CalPhase>& phase);

struct Readings {
    int64_t pct = 0;
    bool adapter = false;
    int64_t restoreTarget = 80; // bounded
    int64_t drainFloor = 15;    // bounded
    double soakSeconds = 3600;
    double now = 0; // seconds since 1970
};
enum class Step { none, enter, finish, stall };
struct Advance {
    Step step = Step::none;
    CalPhase phase = CalPhase::idle; // entered, or the one that stalled
    bool operator==(const Advance&) const = default;
};
// One tick: banks the soak and says what comes next; the caller carries it
// out (the finish reads the gauge).
Advance advance(CalibrationState& state, const Readings& in);

std::string startedLine(const std::optional<GaugeReading>& before);
std::string enteredLine(CalPhase phase);
std::string finishedLine(const std::optional<GaugeReading>& before, const std::optional<GaugeReading>& after);
std::string stoppedLine(const std::optional<std::string>& reason, CalPhase phase);

} // namespace calibration
