#pragma once

#include <chrono>
#include <optional>
#include <string>

// The Mac's clock. The simulated Mac owns it and may run it faster than real
// time; every reading of wall time and uptime and every timer duration goes
// through here so that the whole machine moves together. Without a simulated
// Mac it is the real clock.
namespace platform::clock {

using Seconds = std::chrono::duration<double>;
using WallTime = std::chrono::system_clock::time_point;

WallTime now();
inline double secondsSince1970(WallTime time) { return Seconds(time.time_since_epoch()).count(); }
Seconds uptime(); // since boot, not counting sleep
double speed();   // simulated seconds per real second
bool paused();    // the simulated Mac's clock stands still (paused or come to its stop) until it is resumed

// How long a real timer runs for a simulated duration, at the clock's present
// speed or at a given one.
std::chrono::milliseconds realDuration(Seconds simulated);
std::chrono::milliseconds realDuration(Seconds simulated, double speed);

// Blocks until `simulated` seconds have passed on the Mac's clock: longer
// while it is paused, no longer once it is gone or has gone back.
void sleepFor(Seconds simulated);

// What the simulated Mac publishes: at real monotonic time `realAnchorNs` the
// Mac's wall time was `wallAnchorNs` and its uptime `uptimeAnchorNs`; both run
// at `speed` from there, except uptime, which stands still while `asleep`.
// While `paused` neither moves: a test acts at one simulated instant however
// long the acting takes in real time. With `stopWallNs` both stand still once
// wall time reaches it, as if paused there: a test's "run so long, then hold"
// ends at that instant however late the test or the simulated Mac looks.
struct Anchor {
    double speed = 1.0;
    long long realAnchorNs = 0;
    long long wallAnchorNs = 0;
    long long uptimeAnchorNs = 0;
    bool asleep = false;
    bool paused = false;
    std::optional<long long> stopWallNs = std::nullopt;

    WallTime wallAt(long long realNs) const;
    Seconds uptimeAt(long long realNs) const;
    bool standsAt(long long realNs) const; // paused, or come to its stop
};

std::string encode(const Anchor& anchor);
std::optional<Anchor> decode(const std::string& text);

long long realMonotonicNs();

// Where the simulated Mac publishes its anchor.
std::string anchorFile();
// Replaces the published anchor (simulated Mac only).
bool publish(const Anchor& anchor);

} // namespace platform::clock
