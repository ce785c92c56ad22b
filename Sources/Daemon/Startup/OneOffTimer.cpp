/*
 * Arms a MacTimer on the service loop; its callback finds this object through the handle's data
 * and runs the action.
 */
#include "OneOffTimer.hpp"

#include "ServiceLoop.hpp"

void OneOffTimer::arm(platform::clock::Seconds after, void (*action)()) {
    if (!timer_.init(ServiceLoop::loop())) return;
    action_ = action;
    timer_.get()->data = this;
    timer_.arm(after, [](uv_timer_t* t) { static_cast<OneOffTimer*>(t->data)->action_(); });
}
