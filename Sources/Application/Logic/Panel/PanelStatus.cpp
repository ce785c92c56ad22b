/*
 * Picks the percent the battery is heading for. Fill, refill and soak aim at 100, drain at its own
 * clamped target and restore at the limit; when idle, the target is 100 during a top-up and
 * otherwise the limit.
 */
#include "Logic/Panel/PanelStatus.hpp"

#include <algorithm>

namespace app::PanelStatus {

int target(CalibrationStatus::Phase phase, std::int64_t drainTarget, bool statusTopUp, int limit) {
    using Phase = CalibrationStatus::Phase;
    switch (phase) {
    case Phase::fill:
    case Phase::refill:
    case Phase::soak:
        return 100;
    case Phase::drain:
        return int(std::clamp<std::int64_t>(drainTarget, 0, 100));
    case Phase::restore:
        return std::clamp(limit, 0, 100);
    case Phase::idle:
        break;
    }
    return statusTopUp ? 100 : std::clamp(limit, 0, 100);
}

} // namespace app::PanelStatus
