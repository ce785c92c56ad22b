#include "OneOffTimer.hpp"

#include "ServiceLoop.hpp"

#include <algorithm>

void OneOffTimer::arm(platform::clock::Seconds after, void (*action)()) {
    if (!initialised_) {
        if (uv_timer_init(ServiceLoop::loop(), timer_.get()) != 0) return;
        timer_.markInitialised();
        initialised_ = true;
    }
    action_ = action;
    timer_.get()->data = this;
    // Counted from now: the loop's time dates from the start of this pass, and
    // a hand-back before this may have taken a while on a loaded machine.
    uv_update_time(ServiceLoop::loop());
    const auto ms = std::max<long long>(1, platform::clock::realDuration(after).count());
    uv_timer_start(
        timer_.get(), [](uv_timer_t* t) { static_cast<OneOffTimer*>(t->data)->action_(); },
        static_cast<uint64_t>(ms), 0);
}
