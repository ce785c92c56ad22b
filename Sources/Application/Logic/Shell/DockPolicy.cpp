/*
 * Picks the Dock policy: regular while any visible window sits at the normal level, otherwise
 * accessory, including for an empty list.
 */
#include "Logic/Shell/DockPolicy.hpp"

#include <algorithm>

namespace app::dock {

Policy wanted(std::span<const Window> windows) {
    const bool ordinary = std::any_of(windows.begin(), windows.end(),
                                      [](const Window& w) { return w.visible && w.level == normalLevel; });
    return ordinary ? Policy::regular : Policy::accessory;
}

} // namespace app::dock
