/*
 * Turns the panel's QML-bound values into plain maps, lists, strings and numbers QML can bind to,
 * using the panel logic. Each method is static and keeps no state. It reads facts out of a
 * QVariantMap, fills the logic's fact struct, calls one logic function and converts the resulting
 * enums to strings. Results therefore depend only on the arguments and are recomputed whenever a
 * bound value changes.
 */
#include "App/Bridges/PanelRules.hpp"

#include "App/Bridges/QmlValues.hpp"
#include "Logic/Format/Fmt.hpp"
#include "Logic/Panel/GaugeGeometry.hpp"
#include "Logic/Panel/PanelFooter.hpp"
#include "Logic/Panel/PanelState.hpp"
#include "Logic/Panel/ReadingTiles.hpp"
#include "Logic/Panel/TopUpWords.hpp"

namespace {

// Shortens the shared reader. A key that is missing, null or undefined yields nullopt rather than
// zero, so the logic can tell an absent reading from a real 0.
template <typename T> std::optional<T> optional(const QVariantMap& map, const char* key) {
    return ui::optionalValue<T>(map, key);
}

using ui::serviceState;

// Maps the logic's tone to the name QML compares against. Idle, and any value not listed in the
// switch, falls through to "idle".
QString toneName(app::Tone tone) {
    switch (tone) {
    case app::Tone::held:
        return QStringLiteral("held");
    case app::Tone::moving:
        return QStringLiteral("moving");
    case app::Tone::todo:
        return QStringLiteral("todo");
    case app::Tone::broken:
        return QStringLiteral("broken");
    case app::Tone::idle:
        break;
    }
    return QStringLiteral("idle");
}

} // namespace

QVariantMap PanelRules::state(const QVariantMap& m) {
    app::PanelFacts f;
    // Plain keys use QVariant's conversions, so a missing key reads as false or 0. Only the
    // optional facts keep absence distinct.
    f.lockActive = m.value("lockActive").toBool();
    f.macOSMajor = m.value("macOSMajor").toInt();
    f.usesNative = m.value("usesNative").toBool();
    // The service state arrives as the enumeration's integer, and an index outside the enumeration
    // is read as running.
    f.serviceState = serviceState(m.value("serviceState"));
    f.gateVerified = optional<bool>(m, "gateVerified");
    f.statusHot = m.value("statusHot").toBool();
    f.statusTemp = optional<double>(m, "statusTemp");
    f.statusTopUp = m.value("statusTopUp").toBool();
    const QString phase = m.value("calPhase").toString();
    // Calibration counts as under way for any phase other than empty or "idle". For example, a
    // missing calPhase gives an empty string and so false.
    f.calibrating = !phase.isEmpty() && phase != QLatin1String("idle");
    // A missing enabled key defaults to true, unlike every other flag here.
    f.enabled = m.value("enabled", true).toBool();
    f.state = m.value("state").toString();
    f.discharge = m.value("discharge").toBool();
    f.dischargeFailed = m.value("dischargeFailed").toBool();
    f.statusPlugged = m.value("statusPlugged").toBool();
    f.nativeFloor = optional<int>(m, "nativeFloor");
    f.limit = m.value("limit").toInt();
    f.heldLimit = m.value("heldLimit").toInt();
    f.batteryPlugged = m.value("batteryPlugged").toBool();
    f.charge = m.value("charge").toInt();
    const auto state = app::panelState(f);
    // An absent help becomes an empty QString, so QML always finds a string under help.
    return {{"text", state.text}, {"tone", toneName(state.tone)}, {"help", state.help.value_or(QString())}};
}

int PanelRules::shownCharge(int statusPct, int batteryPct) {
    return app::shownCharge(statusPct, batteryPct);
}

QVariantMap PanelRules::gauge(double width, double charge, double limit) {
    const auto bar = app::Gauge::bar(width, charge, limit);
    return {
        {"fill", bar.fill}, {"overStart", bar.overStart}, {"overWidth", bar.overWidth}, {"knobX", bar.knobX}};
}

int PanelRules::limitAt(double x, double width) {
    // The logic's no-answer becomes −1, a value QML can test without handling undefined.
    return app::Gauge::limitAt(x, width).value_or(-1);
}

int PanelRules::stepped(double limit, int step) {
    return app::Gauge::stepped(limit, step);
}

QString PanelRules::limitText(double limit) {
    return app::Fmt::percent(app::Gauge::wholePercent(limit));
}

QVariantList PanelRules::tiles(const QVariantMap& m) {
    app::TileFacts f;
    f.healthPercent = optional<int>(m, "healthPercent");
    f.batteryTemperature = optional<double>(m, "batteryTemperature");
    f.statusTemperature = optional<double>(m, "statusTemperature");
    f.cycleCount = optional<int>(m, "cycleCount");
    // The today facts exist only when todaySamples is present. todayAtFull is then read as a
    // string even if it is missing.
    if (const auto samples = optional<int>(m, "todaySamples"))
        f.today = app::TodayAtFull{*samples, m.value("todayAtFull").toString()};
    QVariantList list;
    // Each tile becomes a {title, value, accent} map, kept in the order the logic returns them.
    for (const auto& tile : app::readingTiles(f))
        list.append(QVariantMap{{"title", tile.title}, {"value", tile.value}, {"accent", tile.accent}});
    return list;
}

QVariantMap PanelRules::footer(const QString& level, const QString& summary) {
    using Level = app::Checkup::Level;
    Level checkup = Level::ok;
    for (Level l : {Level::off, Level::todo, Level::broken})
        if (level == app::levelName(l)) checkup = l;
    const auto word = app::footerWord(checkup, summary);
    const char* dot = word.dot == app::AttentionDot::todo     ? "todo"
                      : word.dot == app::AttentionDot::broken ? "broken"
                                                              : "none";
    return {{"word", word.word}, {"dot", QString::fromLatin1(dot)}};
}

QString PanelRules::topUpCaption() {
    return app::topUpCaption();
}

QString PanelRules::topUpTooltip(bool running, int limit) {
    return app::topUpTooltip(running, limit);
}
