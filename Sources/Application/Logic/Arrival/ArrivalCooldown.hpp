#pragma once

#include <chrono>
#include <optional>

// When a plug-in may show the arrival panel: not while one is on screen, and
// not within the cooldown after the last one appeared. Times are the steady
// clock's: a wall clock set back must not hold the panel off for good.
namespace app::arrival {

using Clock = std::chrono::steady_clock;

inline constexpr auto cooldown = std::chrono::seconds(10);
// The view's run takes 2.0 s; the panel goes a little after it has closed.
inline constexpr auto onScreen = std::chrono::milliseconds(2200);

bool mayFlash(bool showing, std::optional<Clock::time_point> lastShown, Clock::time_point now);

} // namespace app::arrival
