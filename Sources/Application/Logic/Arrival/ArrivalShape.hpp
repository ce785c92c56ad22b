#pragma once

#include "Logic/Arrival/NotchGeometry.hpp"

#include <QString>
#include <optional>

// The arrival panel's black shape: how wide it grows for its text, and the
// outline of the extension that slides out of the notch.
namespace app {

// 8 pt a displayed character and the bolt with its padding around it.
double arrivalShapeWidth(const std::optional<QString>& label, bool hasNotch);

// The right corners' radius: `radius`, but no more than half the height, nor
// than the width (the extension starts at width 0).
double notchExtensionCorner(double width, double height, double radius);

// The extension's outline in `rect` (y downwards) as SVG path data: square on
// the left, where it hides in the notch, the two right corners rounded.
QString notchExtensionPath(const ArrivalRect& rect, double radius);

} // namespace app
