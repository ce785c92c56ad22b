/*
 * Turns power-source descriptions and the gauge's registry properties, both JSON, into a
 * BatterySnapshot and its BatteryFigures. fromPowerSources gives the charge and power state,
 * fromRegistry the figures, and nextSnapshot merges one poll's results with the previous snapshot.
 * pluggedIn compares two consecutive snapshots' plugged state.
 */
#include "Logic/Battery/BatterySnapshot.hpp"

#include "Logic/Service/JsonValues.hpp"
#include "Shared/Battery/SmartBattery.hpp"

#include <cmath>
#include <limits>

namespace app {
namespace {

// Only JSON integers, signed or unsigned, pass; 50.0 or "50" yields nothing.
std::optional<int64_t> integer(const nlohmann::json& value) {
    if (!value.is_number_integer() && !value.is_number_unsigned()) return std::nullopt;
    return truncatedInteger(value);
}

// Out-of-range values give nothing rather than wrapping.
std::optional<int> clampedInt(std::optional<int64_t> value) {
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

// Nearest whole number, halves away from zero; nothing when it does not fit.
std::optional<int> roundedPercent(double part, double whole) {
    const double r = std::round(part / whole * 100.0);
    // A zero whole makes the ratio infinite or NaN, which this check turns into nothing.
    if (!std::isfinite(r) || r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(r);
}

} // namespace

std::optional<BatterySnapshot> fromPowerSources(const std::vector<nlohmann::json>& descriptions) {
    for (const auto& d : descriptions) {
        if (!d.is_object() || member(d, "Type") != "InternalBattery") continue;
        BatterySnapshot s;
        const auto current = integer(member(d, "Current Capacity")).value_or(0);
        const auto max = integer(member(d, "Max Capacity"));
        // Without Max Capacity the current value is read as a percentage already (57 → 57). A
        // positive maximum scales it, so 4500 of 5000 → 90. A maximum of 0 or below leaves the
        // value as it is. Any result that does not fit int becomes 0.
        if (!max)
            s.percentage = roundedPercent(static_cast<double>(current), 100.0).value_or(0);
        else if (*max >= 1)
            s.percentage =
                roundedPercent(static_cast<double>(current), static_cast<double>(*max)).value_or(0);
        else
            s.percentage = clampedInt(current).value_or(0);
        const auto& charging = member(d, "Is Charging");
        // Absent or non-boolean values read as not charging.
        s.isCharging = charging.is_boolean() && charging.get<bool>();
        s.isPluggedIn = member(d, "Power Source State") == "AC Power";
        return s;
    }
    return std::nullopt;
}

BatteryFigures fromRegistry(const nlohmann::json& properties) {
    BatteryFigures f;
    f.cycleCount = clampedInt(integer(member(properties, "CycleCount")));
    if (const auto t = integer(member(properties, "Temperature"))) {
        // The raw value is read as tenths of a kelvin: 3031 → 303.1 − 273.15 = 29.95 °C.
        const double celsius = static_cast<double>(*t) / 10.0 - 273.15;
        if (celsius > -20.0 && celsius < 100.0) f.temperatureCelsius = celsius;
    }
    f.powerWatts = SmartBattery::watts(properties);
    if (const auto w = clampedInt(integer(member(member(properties, "AdapterDetails"), "Watts")));
        w && *w >= 1)
        f.adapterWatts = w;
    const auto capacity = SmartBattery::fullChargeMAh(properties);
    const auto design = SmartBattery::mAh(properties, "DesignCapacity");
    // With a design of 0 the ratio is not finite, so health stays absent.
    if (capacity && design)
        f.healthPercent = roundedPercent(static_cast<double>(*capacity), static_cast<double>(*design));
    return f;
}

BatterySnapshot nextSnapshot(const BatterySnapshot& last, const std::optional<BatterySnapshot>& sources,
                             const std::optional<BatteryFigures>& figures) {
    // A successful sources snapshot has empty figures, so earlier figures survive only when
    // sources failed and the last snapshot carries over.
    BatterySnapshot next = sources.value_or(last);
    if (figures) next.figures = *figures;
    return next;
}

bool pluggedIn(bool pluggedKnown, bool wasPlugged, bool isPlugged) {
    // True only on a false-to-true change.
    return pluggedKnown && !wasPlugged && isPlugged;
}

} // namespace app
