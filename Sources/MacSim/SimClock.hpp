#pragma once

#include "Platform/Clock.hpp"

// The Mac's own clock: wall time and uptime running at the chosen speed,
// published through the anchor file so that every client's platform clock
// follows it.
namespace macsim {

class SimClock {
  public:
    SimClock(double speed, platform::clock::WallTime wall, platform::clock::Seconds uptime);

    platform::clock::WallTime now() const;
    platform::clock::Seconds uptime() const;
    double wallSeconds() const; // since 1970
    double speed() const { return anchor_.speed; }
    bool asleep() const { return anchor_.asleep; }
    bool paused() const { return anchor_.standsAt(platform::clock::realMonotonicNs()); }

    // Each change re-anchors at the present instant and publishes.
    void setSpeed(double speed);
    void setAsleep(bool asleep);
    void setPaused(bool paused);
    // Goes on for `simulated` seconds from the present instant, then stands
    // still as if paused there until the next pause or resume.
    void resumeFor(platform::clock::Seconds simulated);
    void setUptime(platform::clock::Seconds uptime);
    bool publish() const;

  private:
    void reanchor();
    platform::clock::Anchor anchor_;
};

} // namespace macsim
