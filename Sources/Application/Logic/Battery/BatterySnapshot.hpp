#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The application's own reading of the battery, independent of the charge
// service: the power source's three facts and five figures of the gauge.
namespace app {

struct BatteryFigures {
    std::optional<int> cycleCount;
    std::optional<int> healthPercent;
    std::optional<double> temperatureCelsius; // only inside (−20, 100)
    std::optional<double> powerWatts;         // signed like the current
    std::optional<int> adapterWatts;          // absent below 1

    friend bool operator==(const BatteryFigures&, const BatteryFigures&) = default;
};

struct BatterySnapshot {
    int percentage = 0;
    bool isCharging = false;
    bool isPluggedIn = false;
    BatteryFigures figures;

    friend bool operator==(const BatterySnapshot&, const BatterySnapshot&) = default;
};

// The three power-source fields from the first "InternalBattery" among the
// source descriptions; nothing when there is none. The figures are left absent.
std::optional<BatterySnapshot> fromPowerSources(const std::vector<nlohmann::json>& descriptions);

// The five figures from the gauge's registry properties.
BatteryFigures fromRegistry(const nlohmann::json& properties);

// One reading: the power sources (or, when they failed, the last snapshot)
// with the registry's figures when the registry answered.
BatterySnapshot nextSnapshot(const BatterySnapshot& last, const std::optional<BatterySnapshot>& sources,
                             const std::optional<BatteryFigures>& figures);

// The adapter was plugged in between two readings. The first reading never
// counts: the state before it is not known.
bool pluggedIn(bool pluggedKnown, bool wasPlugged, bool isPlugged);

} // namespace app
