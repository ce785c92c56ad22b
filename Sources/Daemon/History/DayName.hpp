#pragma once

#include "Platform/Clock.hpp"

#include <optional>
#include <string>
#include <string_view>

// History days are local days of the system's time zone, named "yyyy-MM-dd".
namespace history {

std::string dayName(platform::clock::WallTime time);

// Local midnight of the named day; nothing when the name is not such a date.
std::optional<platform::clock::WallTime> dayStart(std::string_view name);

} // namespace history
