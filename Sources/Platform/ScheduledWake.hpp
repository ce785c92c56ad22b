#pragma once

#include "Clock.hpp"
#include "IOReturn.hpp"

#include <string_view>

// Power events the system runs at a given time (a wake from sleep).
namespace platform::power {

IOReturn cancelScheduledWake(clock::WallTime at, std::string_view id, std::string_view type);

} // namespace platform::power

namespace platform::power {

// Asks the system to wake at `at`; the event is named by `id` and `type`, which
// the cancellation repeats. kIOReturnNotFound without a simulated Mac.
IOReturn scheduleWake(clock::WallTime at, std::string_view id, std::string_view type);

} // namespace platform::power
