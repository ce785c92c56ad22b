#pragma once

#include "Logic/History/HistorySample.hpp"

#include <vector>

namespace app::test {

// A sample `minutes` after a fixed moment, for building reports by hand.
inline HistorySample at(double minutes, int pct, ChargeWord state = ChargeWord::allow, bool plugged = false,
                        std::optional<double> temp = std::nullopt) {
    return HistorySample{instantFromSeconds(1773446400 + minutes * 60), pct, state, plugged, temp};
}

// The moment the reports are read at, later the same day.
inline const Instant now = instantFromSeconds(1773497100);

} // namespace app::test
