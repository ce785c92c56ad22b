#pragma once

#include "Platform/Clock.hpp"
#include "UvHandle.hpp"

#include <uv.h>

// A one-off timer of the service's loop on the Mac's clock. Arming it again
// replaces the pending run. It stays where it was made (the loop points at it).
class OneOffTimer {
  public:
    void arm(platform::clock::Seconds after, void (*action)());

  private:
    UvHandle<uv_timer_t> timer_;
    bool initialised_ = false;
    void (*action_)() = nullptr;
};
