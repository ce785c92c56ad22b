#include "Logic/Onboarding/Profiles.hpp"

#include "Logic/Service/MigrationCommand.hpp"

#include <QCoreApplication>
#include <algorithm>
#include <array>

namespace app::onboarding {

namespace {

constexpr int lowestFloor = 20;    // no range shown reaches below 20 %
constexpr int nativeBandWidth = 5; // macOS's own limit rests five points under it

const std::array<Profile, 3> presets{{
    {0, "powerplug.fill", QT_TRANSLATE_NOOP("Onboarding", "Always plugged in"),
     QT_TRANSLATE_NOOP("Onboarding", "A desk Mac."), 70, 20, true},
    {1, "laptopcomputer", QT_TRANSLATE_NOOP("Onboarding", "A bit of both"),
     QT_TRANSLATE_NOOP("Onboarding", "Plugged in most days."), 80, 20, true},
    {2, "bag.fill", QT_TRANSLATE_NOOP("Onboarding", "Often unplugged"),
     QT_TRANSLATE_NOOP("Onboarding", "You need the range."), 90, 20, false},
}};

} // namespace

std::span<const Profile> profiles() {
    return presets;
}

bool matches(const Profile& profile, int limit, int hysteresis) {
    return limit == profile.limit && hysteresis == profile.band;
}

int rangeBottom(const Profile& profile, bool usesNative) {
    return std::max(lowestFloor, profile.limit - (usesNative ? nativeBandWidth : profile.band));
}

int restingFloor(int limit, int hysteresis, bool usesNative) {
    return std::max(lowestFloor, limit - (usesNative ? nativeBandWidth : hysteresis));
}

QString rangeCaption(int bottom, int limit) {
    return QStringLiteral("%1\u2013%2%").arg(bottom).arg(limit);
}

// The line is pasted into a shell that runs it as root: the path stays one
// word whatever folder the bundle was put in.
std::string installCommand(const std::optional<std::string>& installer) {
    return installer ? "sudo bash " + shellQuoted(*installer) : std::string();
}

} // namespace app::onboarding
