/*
 * Builds the limit card's translated strings in the "LimitHero" context. Profile words match only
 * the exact limits 60, 75 and 85, and any other limit reads as set by hand. The resting words
 * describe how far below the limit topping up starts. Some strings pass a disambiguation key, so
 * identical source text can be translated differently in different places.
 */
#include "Logic/Settings/LimitWords.hpp"

#include "Logic/Format/Fmt.hpp"

#include <QCoreApplication>
#include <algorithm>

namespace app {
namespace {

QString tr(const char* text, const char* key = nullptr) {
    // `key` is the translator's disambiguation; nullptr means none.
    return QCoreApplication::translate("LimitHero", text, key);
}

} // namespace

QString Advice::profileLine(int limit) {
    switch (limit) {
    case 60:
        return tr("Hardly ever leaves its charger");
    case 75:
        return tr("Plugged in most of the time");
    case 85:
        return tr("Often on battery");
    // Only exact matches count: a limit of 74 reads "Set by hand" even though 75 is close.
    default:
        return tr("Set by hand");
    }
}

QString Advice::profileDetail(int limit) {
    switch (limit) {
    case 60:
        return tr("Desk, external display, sessions that never end");
    case 75:
        return tr("Unplugged now and then, for a meeting");
    default:
        // 85 and every off-list limit share this detail, so profileHelp for 70 joins "Set by hand"
        // with it.
        return tr("You need the range when you leave");
    }
}

QString Advice::profileHelp(int limit) {
    return profileLine(limit) + QStringLiteral(" · ") + profileDetail(limit);
}

QString LimitWords::restLine(int range) {
    // Only the exact ranges 2 and 5 have their own words; 10 and any other value fall through to
    // the last line.
    if (range == 2) return tr("As soon as it dips a little");
    if (range == 5) return tr("After a small drop");
    return tr("After a real drop");
}

QString LimitWords::restingLabel(int limit, int range) {
    // Any two ints: their difference fits a long long.
    const long long point = static_cast<long long>(limit) - range;
    // Example: limit 75 with range 5 shows "below 70%"; limit 22 with range 10 computes 12 and
    // shows "below 20%".
    return tr("below %1%").arg(static_cast<qlonglong>(std::max(point, 20LL)));
}

QString LimitWords::profileLabel(int limit) {
    return Fmt::percent(limit);
}

QString LimitWords::restingHelp(bool usesNative, int macOSMajor, int limit) {
    if (usesNative)
        return tr("On macOS %1, macOS itself tops the battery up, 5 points below the limit.").arg(macOSMajor);
    return tr("Once at %1%, the battery rests. Tovrin only tops it up after a small drop, so it isn’t nudged "
              "awake every few minutes.")
        .arg(limit);
}

QString LimitWords::restingField() {
    return tr("Resting range · tops up", "rest.field");
}

QString LimitWords::off() {
    return tr("Off", "tile.limit.off");
}

QString LimitWords::description(bool enabled, int limit) {
    // When limiting is off, the limit is ignored.
    return enabled ? Advice::profileLine(limit) : tr("macOS charges as usual");
}

QString LimitWords::switchHelp() {
    return tr("If you turn it off, macOS charges as usual.");
}

QString recommendedWord() {
    return QCoreApplication::translate("RecommendedTag", "Recommended", "tag.recommended");
}

QString segmentHelp(const QString& help, bool recommended) {
    return recommended ? help + QStringLiteral(" · ") + recommendedWord() : help;
}

} // namespace app
