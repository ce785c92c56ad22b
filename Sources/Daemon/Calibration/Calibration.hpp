#pragma once

#include "CalibrationState.hpp"

#include <cstdint>
#include <optional>
#include <string>

// The calibration sequence on the service's state `gCal`: started, advanced
// and stopped by the policy tick, kept in calibration.json across restarts.

// At start: calibration.json into `gCal` (a damaged file starts idle).
void readCalibration();
// Silent on failure; nothing once the data has been purged.
void writeCalibration();

// The gauge now; nothing when the battery cannot be read.
std::optional<GaugeReading> readCapacity();

// Only from idle.
void startCalibration();
// Only while a run goes. Without a reason the run is cancelled and no failure kept.
void stopCalibration(const std::optional<std::string>& reason = std::nullopt,
                     const std::optional<CalPhase>& phase = std::nullopt);
// One tick of the run with the bounded drain floor and restore target; true
// when it ended (finished or stalled) and the request is to be cleared.
bool advanceCalibration(int64_t pct, bool adapter, int64_t restoreTarget, int64_t drainFloor,
                        double soakSeconds);
