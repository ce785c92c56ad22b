#pragma once

#include <QString>
#include <optional>
#include <vector>

// The panel's four reading tiles. A reading that is missing shows "—" in its
// tile; the tile itself is always there.
namespace app {

struct TodayAtFull {
    int samples = 0;
    QString duration; // the day's time at full charge, as the journal words it
};

struct TileFacts {
    std::optional<int> healthPercent;
    std::optional<double> batteryTemperature; // the application's own reading
    std::optional<double> statusTemperature;  // the service's, when the battery gives none
    std::optional<int> cycleCount;
    std::optional<TodayAtFull> today; // absent while no history is read
};

struct Tile {
    QString title;
    QString value;
    bool accent = false;
};

std::vector<Tile> readingTiles(const TileFacts& facts);

} // namespace app
