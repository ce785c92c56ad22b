#pragma once

#include "Platform/Clock.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

// Setting macOS's own charge limit. The smart-charge client takes only 80 to
// 100 in steps of 5; every other value goes through the charge-limit
// preferences, which macOS reads again when told that they changed.
namespace NativeLimit {

inline constexpr std::string_view domain = "com.apple.smartcharging.topoffprotection";
inline constexpr std::string_view featureStateKey = "MCLFeatureState"; // 1 = macOS's limit on
inline constexpr std::string_view limitValueKey = "mclLimitValue";     // %
inline constexpr std::string_view tempDisabledUntilKey = "MCLTempDisabledUntilDate";
inline constexpr std::string_view changedNotification = "com.apple.smartcharging.defaultschanged";

// Sets macOS's limit to `percent` (brought into 1...100; 100 = off); true when
// it took. `prime` switches macOS's limit on through the client first, which a
// value written through the preferences needs when macOS's limit is off.
bool write(int64_t percent, bool prime);

// Until when macOS charges to full, as asked in the Battery menu; nothing when
// the preference is missing or not a date.
std::optional<platform::clock::WallTime> tempDisabledUntil();

} // namespace NativeLimit
