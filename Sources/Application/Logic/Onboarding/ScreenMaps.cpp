/*
 * Flattens the onboarding's screen, its footer buttons and the preset cards into QVariant maps and
 * lists with fixed string keys, so the QML can bind them by name; each call builds a fresh value
 * from its arguments alone and keeps no state between calls.
 */
#include "Logic/Onboarding/ScreenMaps.hpp"

#include "Logic/Onboarding/Profiles.hpp"

#include <QCoreApplication>

namespace app::onboarding {

QVariantMap toMap(const Screen& screen) {
    QVariantList rows;
    // Each row keeps its gap and its spoken text beside the drawn text, so the view can space the
    // rows and give a screen reader the plain words.
    for (const auto& row : screen.rows)
        rows.append(QVariantMap{{"kind", row.kind},
                                {"text", row.text},
                                {"icon", row.icon},
                                {"tone", row.tone},
                                {"gap", row.gap},
                                {"spoken", row.spoken}});
    return {{"title", screen.title},
            {"lede", screen.lede},
            {"art", screen.art},
            {"batteryFill", screen.batteryFill},
            {"artCaption", screen.artCaption},
            {"announcement", screen.announcement},
            {"rows", rows}};
}

QVariantList toList(const std::vector<Button>& buttons) {
    QVariantList list;
    for (const auto& button : buttons)
        list.append(QVariantMap{{"title", button.title},
                                {"action", button.action},
                                {"prominent", button.prominent},
                                {"defaultAction", button.defaultAction},
                                {"enabled", button.enabled}});
    return list;
}

QVariantList profileCards(int limit, int hysteresis, bool usesNative) {
    QVariantList cards;
    // One card per preset, in the order profiles() gives; "recommended" marks each preset whose
    // limit equals recommendedLimit, and "selected" compares only limit and band with the
    // settings, so no card is selected when the settings match no preset.
    for (const auto& profile : profiles())
        cards.append(QVariantMap{
            {"id", profile.id},
            {"icon", QString::fromLatin1(profile.icon)},
            {"title", QCoreApplication::translate("Onboarding", profile.title)},
            {"detail", QCoreApplication::translate("Onboarding", profile.detail)},
            {"range", rangeCaption(rangeBottom(profile, usesNative), profile.limit)},
            {"recommended", profile.limit == recommendedLimit},
            {"selected", matches(profile, limit, hysteresis)},
        });
    return cards;
}

} // namespace app::onboarding
