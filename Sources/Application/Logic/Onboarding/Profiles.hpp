#pragma once

#include <QString>
#include <optional>
#include <span>
#include <string>

// The usage presets of the last step, and the numbers the onboarding shows.
namespace app::onboarding {

struct Profile {
    int id = 0;
    const char* icon = "";   // a system-symbol name
    const char* title = "";  // English key
    const char* detail = ""; // English key
    int limit = 80;
    int band = 20;
    bool discharge = false;
};

std::span<const Profile> profiles();
// The card of the recommended preset carries "Our pick".
inline constexpr int recommendedLimit = 80;

// The settings hold this preset: limit and band match (discharge is not compared).
bool matches(const Profile& profile, int limit, int hysteresis);
// The bottom of a preset's resting range: never below 20; five under the
// limit where macOS's own limit is driven.
int rangeBottom(const Profile& profile, bool usesNative);
// The bottom of the range the done screen shows for the present settings.
int restingFloor(int limit, int hysteresis, bool usesNative);
// "60–80%".
QString rangeCaption(int bottom, int limit);

// The Terminal line that installs the service by hand; empty without an installer.
std::string installCommand(const std::optional<std::string>& installer);

} // namespace app::onboarding
