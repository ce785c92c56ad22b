#pragma once

#include <cstddef>
#include <optional>
#include <span>

// Where the charge-arrival panel goes. Screens and the panel are described as
// the Mac sees them: points, origin at the bottom left of the primary screen,
// y upwards; `flipped` turns a rectangle into Qt's coordinates (y downwards
// from the primary screen's top), once, when the window is placed.
namespace app {

struct ArrivalRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    friend bool operator==(const ArrivalRect&, const ArrivalRect&) = default;
};

struct ArrivalScreen {
    ArrivalRect frame;
    double topInset = 0; // the top safe-area inset: the notched menu bar's height, else 0
    // The menu-bar parts either side of a camera notch, when the screen has one.
    std::optional<ArrivalRect> auxiliaryTopLeft;
    std::optional<ArrivalRect> auxiliaryTopRight;
};

struct NotchGeometry {
    bool hasNotch = false;
    double notchHeight = 0;
    ArrivalRect frame;
    friend bool operator==(const NotchGeometry&, const NotchGeometry&) = default;
};

namespace arrival {
inline constexpr double pillWidth = 260;
inline constexpr double pillHeight = 86;
inline constexpr double pillGap = 4;       // between the safe area's top and the pill
inline constexpr double notchWidth = 320;  // the panel that grows out of the notch
inline constexpr double notchBelow = 44;   // how far it reaches under the menu bar
inline constexpr double notchOverlap = 10; // hidden inside the notch: its flat side
} // namespace arrival

// The screen that carries the menu bar: the one whose frame starts at the
// origin, else the main screen, else the first.
std::optional<std::size_t> menuBarScreen(std::span<const ArrivalScreen> screens,
                                         std::optional<std::size_t> mainScreen);

// The panel's place on the menu-bar screen; nothing without a screen.
std::optional<NotchGeometry> notchGeometry(std::span<const ArrivalScreen> screens,
                                           std::optional<std::size_t> mainScreen);

// The same rectangle with y counted the other way, from the primary screen's
// top: Mac to Qt and back.
ArrivalRect flipped(const ArrivalRect& rect, double primaryHeight);

} // namespace app
