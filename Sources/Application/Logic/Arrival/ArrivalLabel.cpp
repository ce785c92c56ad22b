/*
 * Builds the arrival panel's charge text from a percentage and optional target settings, and its
 * screen-reader name from that text.
 */
#include "Logic/Arrival/ArrivalLabel.hpp"

#include <QCoreApplication>

namespace app {

std::optional<QString> arrivalLabel(std::optional<int> percentage, std::optional<ArrivalTarget> target) {
    if (!percentage) return std::nullopt;
    // Plain digits, whatever the interface language.
    const QString charge = QString::number(*percentage) + u'%';
    // The arrow appears only when the limit is on, not locked by the system, and still above the
    // charge: 64 with a target of 80 gives "64% → 80%", while 85 gives "85%".
    if (target && target->enabled && !target->systemLocked && *percentage < target->target)
        return charge + QStringLiteral(" \u2192 ") + QString::number(target->target) + u'%';
    return charge;
}

QString arrivalName(const std::optional<QString>& label) {
    if (!label) return QCoreApplication::translate("ArrivalLabel", "Charger connected");
    return QCoreApplication::translate("ArrivalLabel", "Charger connected, %1").arg(*label);
}

} // namespace app
