/*
 * Runs a step function repeatedly on the libuv loop by arming the MacTimer again each time it
 * fires.
 */
#include "BlinkTimer.hpp"

#include "Daemon/Tick/Constants.hpp"

std::unique_ptr<BlinkTimer> BlinkTimer::start(uv_loop_t* loop, void (*step)()) {
    std::unique_ptr<BlinkTimer> timer(new BlinkTimer(step));
    if (!timer->timer_.init(loop)) return nullptr;
    timer->timer_.get()->data = timer.get();
    timer->arm();
    return timer;
}

void BlinkTimer::arm() {
    timer_.arm(constants::blinkStepPeriod, [](uv_timer_t* handle) {
        auto* self = static_cast<BlinkTimer*>(handle->data);
        // The timer is armed before the step runs, because the step may destroy this timer and
        // self must not be touched afterwards.
        self->arm();
        self->step_(); // may destroy the timer: nothing after this
    });
}
