#pragma once

#include <QString>
#include <optional>

// The charge the arrival panel shows: "64%", or "64% → 80%" while the battery
// is heading for a higher target that the service can hold.
namespace app {

struct ArrivalTarget {
    bool enabled = true;       // the limit is switched on
    bool systemLocked = false; // this macOS leaves no way to hold it
    int target = 80;           // where the charge is heading now
};

// Nothing without a battery reading (the panel then shows the bolt alone);
// without settings, only the percentage.
std::optional<QString> arrivalLabel(std::optional<int> percentage, std::optional<ArrivalTarget> target);

// The panel's name to a screen reader: what happened, with what it shows,
// "Charger connected, 64% → 80%"; what happened alone without a label.
QString arrivalName(const std::optional<QString>& label);

} // namespace app
