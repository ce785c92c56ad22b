/*
 * Reads the battery gauge's registry properties and derives current, power, capacities and cycle
 * count from them. Each reader takes the same properties object and checks its shape itself. It
 * gives nothing rather than a value outside its bounds.
 */
#include "SmartBattery.hpp"

#include "Platform/BatteryRegistry.hpp"

#include <cmath>
#include <limits>

namespace SmartBattery {

namespace {

constexpr int64_t currentBoundMA = 20000; // beyond this the gauge is reporting garbage
constexpr int64_t smallestCapacityMAh = 201;

// A registry number as its signed 64-bit value: an unsigned pattern of a
// negative current reads negative, a fraction is truncated.
std::optional<int64_t> signed64(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        // An unsigned 64-bit pattern is reinterpreted: 18446744073709551116 becomes -500.
        if (value.is_number_unsigned()) return static_cast<int64_t>(value.get<uint64_t>());
        return value.get<int64_t>();
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        // 9.2e18 stays below int64's limit of about 9.22e18, so the cast that follows is defined.
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return std::nullopt;
        return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

std::optional<int64_t> integer(const nlohmann::json& dict, std::string_view key) {
    auto it = dict.find(key);
    if (it == dict.end() || !it->is_number_integer()) return std::nullopt;
    // Unlike signed64, a value too large for int64 is refused here, not wrapped.
    if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
        return std::nullopt;
    return it->get<int64_t>();
}

} // namespace

std::optional<Properties> properties() {
    return platform::registry::smartBatteryProperties();
}

std::optional<int64_t> amperageMA(const Properties& props) {
    if (!props.is_object()) return std::nullopt;
    auto it = props.find("Amperage");
    if (it == props.end()) return std::nullopt;
    auto value = signed64(*it);
    // The most negative value has no magnitude in 64 bits: compare without negating.
    if (!value || *value <= -currentBoundMA || *value >= currentBoundMA) return std::nullopt;
    return value;
}

std::optional<double> watts(const Properties& props) {
    auto current = amperageMA(props);
    if (!current) return std::nullopt;
    auto it = props.find("Voltage");
    if (it == props.end() || !it->is_number()) return std::nullopt;
    double volts = it->get<double>();
    if (!(volts > 0)) return std::nullopt;
    // Both readings are divided by 1000: Amperage -1500 with Voltage 12000 gives -1.5 × 12 = -18
    // W.
    return (static_cast<double>(*current) / 1000.0) * (volts / 1000.0);
}

std::optional<int64_t> mAh(const Properties& props, std::string_view key) {
    if (!props.is_object()) return std::nullopt;
    auto candidate = integer(props, key);
    // "BatteryData" is looked at only when the top level lacks a usable integer. The minimum
    // applies to whichever value was found, so a top-level 100 hides a valid nested value.
    if (!candidate) {
        auto nested = props.find("BatteryData");
        if (nested != props.end() && nested->is_object()) candidate = integer(*nested, key);
    }
    if (candidate && *candidate >= smallestCapacityMAh) return candidate;
    return std::nullopt;
}

std::optional<int64_t> fullChargeMAh(const Properties& props) {
    // A raw capacity below the minimum falls through to the nominal one.
    if (auto raw = mAh(props, "AppleRawMaxCapacity")) return raw;
    return mAh(props, "NominalChargeCapacity");
}

std::optional<int64_t> cycleCount(const Properties& props) {
    if (!props.is_object()) return std::nullopt;
    return integer(props, "CycleCount");
}

} // namespace SmartBattery
