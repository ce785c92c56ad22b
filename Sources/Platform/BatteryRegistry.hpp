#pragma once

#include <nlohmann/json.hpp>
#include <optional>

namespace platform::registry {

// The properties of the first "AppleSmartBattery" registry entry, as a
// dictionary; nothing when there is no such entry (a desktop, no simulated
// Mac) or its properties cannot be read.
std::optional<nlohmann::json> smartBatteryProperties();

} // namespace platform::registry
