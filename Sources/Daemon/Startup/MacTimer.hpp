#pragma once

#include "Daemon/Startup/UvHandle.hpp"
#include "Platform/Clock.hpp"

#include <optional>
#include <uv.h>

// A timer of the service's loop counted in the Mac's time. While the simulated
// Mac changes the speed of its clock, every pending one is re-armed so that
// what is left of it runs at the new speed: a heartbeat armed at real speed
// still comes twelve of the Mac's seconds later once the clock runs fast.
// While the clock is paused a pending run waits, and what is left of it goes
// on once the clock does.
// Each run keeps the clock it was counted at: one armed after a change but
// before the watch reports it is already right and is left alone.
// It stays where it was made (the loop and the list of timers point at it).
class MacTimer {
  public:
    MacTimer();
    ~MacTimer();
    MacTimer(const MacTimer&) = delete;
    MacTimer& operator=(const MacTimer&) = delete;

    // False when the loop refuses the timer.
    bool init(uv_loop_t* loop);
    bool initialised() const { return initialised_; }
    // Runs `action` once, `after` from now on the Mac's clock; replaces a pending run.
    void arm(platform::clock::Seconds after, uv_timer_cb action);
    uv_timer_t* get() const { return timer_.get(); }

    // Watches the simulated Mac's clock for changes of speed and pauses; nothing without one.
    static void followTheMacsClock(uv_loop_t* loop);

  private:
    static void clockChanged(double speed, bool paused);
    void start(platform::clock::Seconds after);

    UvHandle<uv_timer_t> timer_;
    uv_timer_cb action_ = nullptr;
    // The clock when the pending run was counted.
    double speed_ = 1.0;
    bool paused_ = false;
    // What is left of a run that waits for a paused clock.
    std::optional<platform::clock::Seconds> parked_;
    bool initialised_ = false;
};
