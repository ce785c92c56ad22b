#pragma once

#include "Logic/Arrival/NotchGeometry.hpp"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class SharedEngine;

// The arrival panel's window: frameless, clear around the black shape where a
// compositor gives an alpha channel, above other windows and on every
// desktop, never focused and transparent to the pointer, shown without
// activating the application. Destroying it closes it.
namespace ArrivalWindow {

// `placement.frame` is in Qt's coordinates.
std::unique_ptr<QObject> open(SharedEngine& engines, const app::NotchGeometry& placement,
                              const std::optional<QString>& label);

} // namespace ArrivalWindow
