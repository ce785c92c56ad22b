#pragma once

#include "Logic/Time/Instant.hpp"

#include <cstdint>
#include <optional>

namespace app {

// The service's charge-state word on a history line. Any word the reader does
// not know is kept as `other`: it holds the charge like "hold" and "discharge"
// but starts no charge stop.
enum class ChargeWord : std::uint8_t { allow, hold, discharge, other };

// One recorded moment of the battery.
struct HistorySample {
    Instant date;
    int pct = 0;
    ChargeWord state = ChargeWord::allow;
    bool plugged = false;
    std::optional<double> temp; // °C

    bool operator==(const HistorySample&) const = default;
};

} // namespace app
