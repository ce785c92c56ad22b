/*
 * Places the panel's top-left corner centred on the tray icon, below or above it, with keepIn
 * holding it on the screen wherever it fits.
 */
#include "Logic/Panel/DropDownPlace.hpp"

#include <algorithm>

namespace app {

ScreenPoint dropDownOrigin(const std::optional<ScreenRect>& icon, const ScreenRect& screen, int width,
                           int height) {
    const int right = screen.x + screen.width;
    const int bottom = screen.y + screen.height;
    const auto keepIn = [](int value, int low, int high) { return std::max(low, std::min(value, high)); };
    // No icon or an empty one: the top right corner, dropDownGap in from the edges.
    if (!icon || icon->width <= 0 || icon->height <= 0)
        return {std::max(screen.x, right - width - dropDownGap), screen.y + dropDownGap};
    const int x = keepIn(icon->x + icon->width / 2 - width / 2, screen.x, std::max(screen.x, right - width));
    // An icon centre below the screen's middle means the tray is at the bottom, so the panel goes
    // above it.
    const bool trayAtBottom = icon->y + icon->height / 2 > screen.y + screen.height / 2;
    const int y = trayAtBottom ? icon->y - height - dropDownGap : icon->y + icon->height + dropDownGap;
    return {x, keepIn(y, screen.y, std::max(screen.y, bottom - height))};
}

} // namespace app
