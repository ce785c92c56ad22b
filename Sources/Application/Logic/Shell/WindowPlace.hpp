#pragma once

#include "Logic/Panel/DropDownPlace.hpp"

#include <QString>
#include <optional>
#include <span>

// Where the main window opens: where the user left it, as long as that is on
// a screen present now.
namespace app::mainwindow {

inline constexpr int contentWidth = 900;
inline constexpr int contentHeight = 640;
inline constexpr int minWidth = 820;
inline constexpr int minHeight = 560;

// The saved frame, "x y width height" of the content; nil for anything else.
std::optional<ScreenRect> parseFrame(const QString& text);
QString frameText(const ScreenRect& frame);

// The saved frame, grown to the minimum size, when it overlaps one of the
// `screens` (their available areas); otherwise, or with nothing saved, a frame
// centred on the primary screen, no larger than it allows above the minimum.
ScreenRect placeFrame(const std::optional<ScreenRect>& saved, std::span<const ScreenRect> screens,
                      const ScreenRect& primary);

} // namespace app::mainwindow

namespace app {

// Where a dialog of `width` × `height` opens: centred over the window that
// asked for it when there is one, else on the screen's available `area`;
// moved back inside the area where it would stick out.
ScreenPoint dialogOrigin(int width, int height, const std::optional<ScreenRect>& owner,
                         const ScreenRect& area);

} // namespace app
