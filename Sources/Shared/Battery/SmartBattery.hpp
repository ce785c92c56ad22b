#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

// Bounded readings of the battery gauge's registry entry. Callers read the
// properties once and pass them to the readers; nothing is cached.
namespace SmartBattery {

using Properties = nlohmann::json;

std::optional<Properties> properties();

// Signed current in mA (positive while charging); nothing past ±20000 mA.
std::optional<int64_t> amperageMA(const Properties& props);
// Signed battery power in W.
std::optional<double> watts(const Properties& props);
// A capacity in mAh, at the top level or inside "BatteryData"; nothing at 200 or below.
std::optional<int64_t> mAh(const Properties& props, std::string_view key);
// The capacity the battery now holds when full: the raw one, else the nominal one.
std::optional<int64_t> fullChargeMAh(const Properties& props);
// The integer "CycleCount" at the top level.
std::optional<int64_t> cycleCount(const Properties& props);

} // namespace SmartBattery
