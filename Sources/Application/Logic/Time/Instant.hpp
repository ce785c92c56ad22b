#pragma once

#include <chrono>

namespace app {

// A moment as the history records it: seconds since 1970 UTC, fractions allowed.
using Instant = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

inline Instant instantFromSeconds(double seconds) { return Instant(std::chrono::duration<double>(seconds)); }
inline double secondsSince1970(Instant moment) { return moment.time_since_epoch().count(); }
inline double secondsBetween(Instant from, Instant to) { return (to - from).count(); }

} // namespace app
