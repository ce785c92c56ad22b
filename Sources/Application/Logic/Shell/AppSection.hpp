#pragma once

#include <QString>
#include <optional>
#include <string_view>

namespace app {

// The main window's places: three tabs and the two pages under Today. The
// names are what the command line and saved state use.
enum class AppSection { today, settings, mac, memory, calibration };

std::string_view name(AppSection section);
std::optional<AppSection> appSection(std::string_view name);

// The tab's text and the main window's title, in the interface language.
QString title(AppSection section);

// The section a word after "--settings" asks for: its name or one of its
// older words, compared exactly; nil for any other word.
std::optional<AppSection> named(std::string_view word);

// Long memory and Calibration sit under Today: its tab stays highlighted
// there, and they alone have a way back.
AppSection tabOf(AppSection section);
bool isSubPage(AppSection section);

} // namespace app
