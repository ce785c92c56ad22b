#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The power-source information macOS keeps (the battery's charge, AC or
// battery power) and the root power domain's capabilities.
namespace platform::power {

// The descriptions of the power sources in macOS's order; nothing when the
// information or its list is missing.
std::optional<std::vector<nlohmann::json>> sourceDescriptions();

// "System Capabilities" of the root power domain; nothing when it cannot be read.
std::optional<uint32_t> systemCapabilities();

} // namespace platform::power
