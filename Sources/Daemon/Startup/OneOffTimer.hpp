#pragma once

#include "MacTimer.hpp"

// A one-off timer of the service's loop on the Mac's clock. Arming it again
// replaces the pending run. It stays where it was made (the loop points at it).
class OneOffTimer {
  public:
    void arm(platform::clock::Seconds after, void (*action)());

  private:
    MacTimer timer_;
    void (*action_)() = nullptr;
};
