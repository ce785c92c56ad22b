#pragma once

#include <optional>

// Where the panel drops: under the tray icon (above it when the tray sits at
// the bottom of the screen), centred on it and kept on the screen; in the top
// right corner when the tray tells nothing of where its icon is.
namespace app {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

inline constexpr int dropDownGap = 4; // between the icon, or the screen's edge, and the panel

ScreenPoint dropDownOrigin(const std::optional<ScreenRect>& icon, const ScreenRect& screen, int width,
                           int height);

} // namespace app
