#pragma once

#include <optional>
#include <string_view>

namespace app {

// The main window's places: three tabs and the two pages under Today. The
// names are what the command line and saved state use.
enum class AppSection { today, settings, mac, memory, calibration };

std::string_view name(AppSection section);
std::optional<AppSection> appSection(std::string_view name);

} // namespace app
