#pragma once

#include "Daemon/Files/Settings.hpp"
#include "Daemon/Tick/CalDrive.hpp"
#include "Platform/Clock.hpp"

#include <optional>

// The policy tick on macOS's own limit: turns the tick's situation into one
// target, writes it, checks through the mirror ("bfG0") that macOS holds it,
// learns what macOS refuses, and publishes the state the battery current
// shows. `upper` is the clamped limit, 100 during a top-up; `adapter` is the
// tick's own reading, taken before `pct` (see `readTickPower`).
void driveNative(const Settings& cfg, int pct, bool adapter, int upper, bool topUp,
                 std::optional<CalDrive> calDrive, bool hot);

// After a wake: the attempt to make macOS hold its target starts again, so
// that the time asleep never counts toward a refusal.
void restartNativeAttempt(platform::clock::WallTime now);
