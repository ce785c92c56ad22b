/*
 * Allows a new arrival panel only when none is showing and at least ten seconds have passed since
 * the last one appeared.
 */
#include "Logic/Arrival/ArrivalCooldown.hpp"

namespace app::arrival {

bool mayFlash(bool showing, std::optional<Clock::time_point> lastShown, Clock::time_point now) {
    if (showing) return false;
    return !lastShown || now - *lastShown >= cooldown;
}

} // namespace app::arrival
