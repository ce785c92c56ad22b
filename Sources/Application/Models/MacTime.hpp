#pragma once

#include "Platform/Clock.hpp"

#include <algorithm>
#include <chrono>

namespace app {

// The Mac's wall time in seconds since 1970, as the shared files stamp it.
inline double macNow() {
    return std::chrono::duration<double>(platform::clock::now().time_since_epoch()).count();
}

// A QTimer interval for a span of the Mac's time (the simulated Mac may run fast).
inline int timerInterval(double macSeconds) {
    const auto ms = platform::clock::realDuration(platform::clock::Seconds(macSeconds)).count();
    return static_cast<int>(std::clamp<long long>(ms, 1, 24LL * 3600 * 1000));
}

} // namespace app
