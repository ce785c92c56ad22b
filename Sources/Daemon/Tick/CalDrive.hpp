#pragma once

#include <cstdint>

// What a calibration phase asks of the charger: charge toward the target, or
// run down to it and hold there.
struct CalDrive {
    bool charge = false;
    int64_t target = 0; // percent
    bool operator==(const CalDrive&) const = default;
};
