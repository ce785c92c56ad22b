#pragma once

#include "Logic/Arrival/NotchGeometry.hpp"

#include <optional>

// The arrival panel's place on the screens Qt knows, in Qt's coordinates.
// Linux screens report no camera notch; "TOVRIN_PRETEND_NOTCH" set to anything
// but "" or "0" gives the primary screen one (32 pt menu bar, 200 pt wide),
// for working on the notch body.
namespace ArrivalScreens {

std::optional<app::NotchGeometry> placement();

} // namespace ArrivalScreens
