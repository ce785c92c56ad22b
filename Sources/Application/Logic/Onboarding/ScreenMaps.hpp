#pragma once

#include "Logic/Onboarding/Screens.hpp"

#include <QVariantList>
#include <QVariantMap>

// The onboarding's screens as the QML binds them.
namespace app::onboarding {

// {title, lede, art, batteryFill, artCaption, rows: [{kind, text, icon, tone, gap, spoken}]}
QVariantMap toMap(const Screen& screen);
// [{title, action, prominent, defaultAction, enabled}]
QVariantList toList(const std::vector<Button>& buttons);
// [{id, icon, title, detail, range, recommended, selected}], one per preset.
QVariantList profileCards(int limit, int hysteresis, bool usesNative);

} // namespace app::onboarding
