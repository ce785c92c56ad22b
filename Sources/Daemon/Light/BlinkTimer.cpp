#include "BlinkTimer.hpp"

#include "Daemon/Constants.hpp"
#include "Platform/Clock.hpp"

#include <algorithm>

std::unique_ptr<BlinkTimer> BlinkTimer::start(uv_loop_t* loop, void (*step)()) {
    std::unique_ptr<BlinkTimer> timer(new BlinkTimer(step));
    if (uv_timer_init(loop, timer->timer_.get()) != 0) return nullptr;
    timer->timer_.markInitialised();
    timer->timer_.get()->data = timer.get();
    timer->arm();
    return timer;
}

void BlinkTimer::arm() {
    const auto ms = std::max<long long>(1, platform::clock::realDuration(constants::blinkStepPeriod).count());
    uv_timer_start(
        timer_.get(),
        [](uv_timer_t* handle) {
            auto* self = static_cast<BlinkTimer*>(handle->data);
            self->arm();
            self->step_(); // may destroy the timer: nothing after this
        },
        static_cast<uint64_t>(ms), 0);
}
