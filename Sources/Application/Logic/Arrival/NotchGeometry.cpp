/*
 * Picks the screen that carries the menu bar and places the arrival panel on it in Mac
 * coordinates. On a notched screen the panel grows out of the notch's right edge; otherwise a pill
 * is centred below the safe area. `flipped` converts a result to Qt's y-down coordinates.
 */
#include "Logic/Arrival/NotchGeometry.hpp"

#include <algorithm>

namespace app {

std::optional<std::size_t> menuBarScreen(std::span<const ArrivalScreen> screens,
                                         std::optional<std::size_t> mainScreen) {
    // The screen at the origin wins; the main index is used only when it lies in range.
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].frame.x == 0 && screens[i].frame.y == 0) return i;
    if (mainScreen && *mainScreen < screens.size()) return mainScreen;
    if (!screens.empty()) return 0;
    return std::nullopt;
}

std::optional<NotchGeometry> notchGeometry(std::span<const ArrivalScreen> screens,
                                           std::optional<std::size_t> mainScreen) {
    using namespace arrival;
    const auto index = menuBarScreen(screens, mainScreen);
    if (!index) return std::nullopt;
    const ArrivalScreen& screen = screens[*index];
    const ArrivalRect& frame = screen.frame;
    const double top = screen.topInset;

    double gap = 0;
    // The gap is the notch's width, the space between the two menu-bar parts.
    if (screen.auxiliaryTopLeft && screen.auxiliaryTopRight)
        gap = std::max(0.0, screen.auxiliaryTopRight->x - screen.auxiliaryTopLeft->maxX());
    // Both the inset and the gap must exceed one point before the screen counts as notched;
    // otherwise the pill is used.
    if (screen.auxiliaryTopLeft && screen.auxiliaryTopRight && top > 1 && gap > 1) {
        // An inset of 37 gives a height of 81. The panel starts 10 points inside the notch, left
        // of the right part's x, and its top sits at the frame's top edge because y runs upwards.
        const double height = top + notchBelow;
        return NotchGeometry{
            true,
            top,
            {screen.auxiliaryTopRight->x - notchOverlap, frame.maxY() - height, notchWidth, height}};
    }
    // On a frame at y 0 that is 900 high with no inset, the pill's y is 900 − 0 − 4 − 86 = 810, so
    // its top is 4 points below the screen's top.
    return NotchGeometry{
        false,
        top,
        {frame.midX() - pillWidth / 2, frame.maxY() - top - pillGap - pillHeight, pillWidth, pillHeight}};
}

ArrivalRect flipped(const ArrivalRect& rect, double primaryHeight) {
    // The pill at y 810 with height 86 on a 900-high primary screen becomes y 900 − 896 = 4.
    return {rect.x, primaryHeight - rect.maxY(), rect.width, rect.height};
}

} // namespace app
