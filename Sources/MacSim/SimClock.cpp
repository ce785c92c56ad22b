/*
 * Keeps an anchor that pairs a real monotonic instant with simulated wall time and uptime, along
 * with the speed and the sleep and pause flags. Each reading is computed from the anchor at the
 * present real time. Every setter re-anchors first, then changes the anchor and publishes it
 * through the platform clock.
 */
#include "SimClock.hpp"

namespace macsim {

namespace clk = platform::clock;

SimClock::SimClock(double speed, clk::WallTime wall, clk::Seconds uptime) {
    anchor_.speed = speed;
    anchor_.realAnchorNs = clk::realMonotonicNs();
    anchor_.wallAnchorNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(wall.time_since_epoch()).count();
    anchor_.uptimeAnchorNs = std::chrono::duration_cast<std::chrono::nanoseconds>(uptime).count();
}

clk::WallTime SimClock::now() const {
    return anchor_.wallAt(clk::realMonotonicNs());
}
clk::Seconds SimClock::uptime() const {
    return anchor_.uptimeAt(clk::realMonotonicNs());
}

double SimClock::wallSeconds() const {
    return std::chrono::duration<double>(now().time_since_epoch()).count();
}

void SimClock::reanchor() {
    // Wall time and uptime are read at the old anchor before realAnchorNs moves to the same
    // instant, so the time already elapsed is kept.
    long long real = clk::realMonotonicNs();
    anchor_.wallAnchorNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(anchor_.wallAt(real).time_since_epoch()).count();
    anchor_.uptimeAnchorNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(anchor_.uptimeAt(real)).count();
    anchor_.realAnchorNs = real;
}

void SimClock::setSpeed(double speed) {
    reanchor();
    anchor_.speed = speed;
    publish();
}

void SimClock::setAsleep(bool asleep) {
    reanchor();
    anchor_.asleep = asleep;
    publish();
}

void SimClock::setPaused(bool paused) {
    reanchor();
    anchor_.paused = paused;
    // An explicit pause or resume clears any stop point set by resumeFor().
    anchor_.stopWallNs.reset();
    publish();
}

void SimClock::resumeFor(clk::Seconds simulated) {
    reanchor();
    anchor_.paused = false;
    anchor_.stopWallNs =
        anchor_.wallAnchorNs + std::chrono::duration_cast<std::chrono::nanoseconds>(simulated).count();
    publish();
}

void SimClock::setUptime(clk::Seconds uptime) {
    reanchor();
    anchor_.uptimeAnchorNs = std::chrono::duration_cast<std::chrono::nanoseconds>(uptime).count();
    publish();
}

bool SimClock::publish() const {
    return clk::publish(anchor_);
}

} // namespace macsim
