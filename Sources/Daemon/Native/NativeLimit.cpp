#include "NativeLimit.hpp"

#include "Platform/Notify.hpp"
#include "Platform/Preferences.hpp"
#include "PowerUI.hpp"

#include <algorithm>

namespace NativeLimit {

bool write(int64_t percent, bool prime) {
    const auto value = static_cast<int32_t>(std::clamp<int64_t>(percent, 1, 100));
    if (percent >= 80 && value % 5 == 0) return TVMCLSetLimit(value) == 1;

    // The client's 80 turns macOS's limit on; the preferences then carry the real value.
    if (prime || TVMCLEnabled() != 1) TVMCLSetLimit(80);
    platform::prefs::setInteger(domain, featureStateKey, 1);
    platform::prefs::setInteger(domain, limitValueKey, value);
    platform::prefs::remove(domain, tempDisabledUntilKey);
    const bool synchronized = platform::prefs::synchronize(domain);
    // Announced even when the write-out failed: macOS may still take what it has.
    platform::notify::post(changedNotification);
    return synchronized;
}

std::optional<platform::clock::WallTime> tempDisabledUntil() {
    return platform::prefs::date(domain, tempDisabledUntilKey);
}

} // namespace NativeLimit
