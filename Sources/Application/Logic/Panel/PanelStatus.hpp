#pragma once

#include "Logic/Calibration/CalibrationStatus.hpp"

// The charge the battery is heading for now: a calibration step's own target,
// 100 during a top-up, else the limit. The arrival animation shows it.
namespace app::PanelStatus {

int target(CalibrationStatus::Phase phase, std::int64_t drainTarget, bool statusTopUp, int limit);

} // namespace app::PanelStatus
