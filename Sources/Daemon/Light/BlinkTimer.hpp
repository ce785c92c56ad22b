#pragma once

#include "Daemon/Startup/MacTimer.hpp"

#include <memory>
#include <uv.h>

// A repeating step on the loop, every `blinkStepPeriod` of the Mac's clock.
// Stops when destroyed.
class BlinkTimer {
  public:
    // Nothing when the loop refuses the timer.
    static std::unique_ptr<BlinkTimer> start(uv_loop_t* loop, void (*step)());

    BlinkTimer(const BlinkTimer&) = delete;
    BlinkTimer& operator=(const BlinkTimer&) = delete;

  private:
    explicit BlinkTimer(void (*step)()) : step_(step) {}
    void arm();

    MacTimer timer_;
    void (*step_)();
};
