/*
 * Serves the Settings page's QML with offers, selections, geometry and words computed by the
 * settings, gauge and update logic. Every method is static and keeps no state. Each one converts
 * QML values (treating null and undefined as none), calls one logic function and turns enums into
 * the kind strings the page switches on. The option lists share one segment map shape, so the
 * segmented controls can render any of them alike.
 */
#include "App/Bridges/SettingsRules.hpp"

#include "App/Bridges/QmlValues.hpp"
#include "Logic/Panel/GaugeGeometry.hpp"
#include "Logic/Settings/CardWords.hpp"
#include "Logic/Settings/Choices.hpp"
#include "Logic/Settings/LimitWords.hpp"
#include "Logic/Settings/RestingBarGeometry.hpp"
#include "Logic/Settings/SettingsBanner.hpp"
#include "Logic/Update/UpdateWords.hpp"

#include <QDateTime>

namespace {

using ui::present;

// Builds one segmented-control entry. The recommended flag marks the segment the page highlights
// and the one segmentHelp can suffix.
QVariantMap segment(int value, const QString& label, bool recommended, const QString& help) {
    return {{"value", value}, {"label", label}, {"recommended", recommended}, {"help", help}};
}

} // namespace

QVariantMap SettingsRules::banner(bool lockActive, bool usesNative, int macOSMajor,
                                  const QVariant& nativeFloor, int limit) {
    std::optional<int> floor;
    // A null or undefined floor stays nullopt. Any present value goes through toInt, so 80 gives a
    // floor of 80.
    if (present(nativeFloor)) floor = nativeFloor.toInt();
    const auto b = app::settingsBanner(lockActive, usesNative, macOSMajor, floor, limit);
    // Any kind other than lock or native reads as "none".
    const char* kind = b.kind == app::BannerKind::lock     ? "lock"
                       : b.kind == app::BannerKind::native ? "native"
                                                           : "none";
    return {{"kind", QString::fromLatin1(kind)}, {"text", b.text}};
}

QVariantMap SettingsRules::restingBar(double width, double limit, int rest) {
    const auto bar = app::RestingBar::bar(width, limit, rest);
    return {{"inner", bar.inner},         {"knobX", bar.knobX},         {"fillWidth", bar.fillWidth},
            {"bandStart", bar.bandStart}, {"bandWidth", bar.bandWidth}, {"hatchX", bar.hatchX}};
}

double SettingsRules::markerX(double rowWidth, double limit, int rest) {
    return app::RestingBar::markerX(rowWidth, limit, rest);
}

int SettingsRules::barLimitAt(double x, double width) {
    // The logic's no-answer becomes −1 for QML.
    return app::RestingBar::limitAt(x, width).value_or(-1);
}

int SettingsRules::barStepped(double limit, int step) {
    // Steps with the panel gauge's rule, so both bars snap a dragged limit the same way.
    return app::Gauge::stepped(limit, step);
}

QVariantList SettingsRules::profileOptions() {
    QVariantList list;
    for (const int v : app::ProfileChoice::values)
        list.append(segment(v, app::LimitWords::profileLabel(v), v == 75, app::Advice::profileHelp(v)));
    return list;
}

QVariant SettingsRules::profileSelection(int limit) {
    const auto v = app::ProfileChoice::selected(limit);
    // No matching profile becomes an invalid QVariant, which QML sees as null, so no segment shows
    // as selected.
    return v ? QVariant(*v) : QVariant();
}

QVariantList SettingsRules::restingOptions(int limit) {
    QVariantList list;
    for (const int h : app::RestingChoice::values)
        list.append(segment(h, app::LimitWords::restingLabel(limit, h), h == app::RestingChoice::native,
                            app::LimitWords::restLine(h)));
    return list;
}

QVariantList SettingsRules::pauseOptions() {
    QVariantList list;
    for (const int v : app::ThresholdChoice::values)
        list.append(segment(v, app::CardWords::pauseLabel(v), v == 40, app::ThresholdChoice::help(v)));
    return list;
}

// Goes through the choices' nearest rather than an exact-match test as profileSelection does, so a
// stored value between offers is mapped onto one.
int SettingsRules::pauseSelection(int thermalLimit) {
    return app::ThresholdChoice::nearest(thermalLimit);
}

QVariantList SettingsRules::topUpOptions() {
    QVariantList list;
    for (const int v : app::TopUpChoice::values)
        list.append(segment(v, app::CardWords::topUpLabel(v), v == 0, app::CardWords::topUpHelp(v)));
    return list;
}

int SettingsRules::topUpSelection(int hours) {
    return app::TopUpChoice::selected(hours);
}

QVariantList SettingsRules::blinkOptions() {
    QVariantList list;
    // Pop-up entries carry only value and label, with no recommended flag or help.
    for (const double v : app::BlinkChoice::values())
        list.append(QVariantMap{{"value", v}, {"label", app::BlinkChoice::label(v)}});
    return list;
}

double SettingsRules::blinkSelection(double seconds) {
    return app::BlinkChoice::nearest(seconds);
}

QVariantList SettingsRules::retentionOptions() {
    QVariantList list;
    for (const auto& option : app::RetentionChoice::options())
        list.append(QVariantMap{{"value", option.days}, {"label", option.label}});
    return list;
}

int SettingsRules::retentionSelection(int days) {
    return app::RetentionChoice::nearest(days);
}

QString SettingsRules::segmentHelp(const QString& help, bool recommended) {
    return app::segmentHelp(help, recommended);
}

QString SettingsRules::recommendedWord() {
    return app::recommendedWord();
}

QString SettingsRules::limitOff() {
    return app::LimitWords::off();
}

QString SettingsRules::limitDescription(bool enabled, int limit) {
    return app::LimitWords::description(enabled, limit);
}

QString SettingsRules::restingField() {
    return app::LimitWords::restingField();
}

QString SettingsRules::restingHelp(bool usesNative, int macOSMajor, int limit) {
    return app::LimitWords::restingHelp(usesNative, macOSMajor, limit);
}

QString SettingsRules::limitSwitchHelp() {
    return app::LimitWords::switchHelp();
}

QString SettingsRules::dischargeDetail(bool supported) {
    return app::CardWords::dischargeDetail(supported);
}

QString SettingsRules::dischargeHelp(bool supported) {
    return app::CardWords::dischargeHelp(supported);
}

// Null or undefined temperatures reach the logic as nullopt rather than as 0 degrees.
QString SettingsRules::thermalHelp(const QVariant& batteryCelsius, const QVariant& serviceCelsius) {
    return app::CardWords::thermalHelp(ui::optionalValue<double>(batteryCelsius),
                                       ui::optionalValue<double>(serviceCelsius));
}

QVariantMap SettingsRules::lightDetail(bool supported, bool on) {
    using D = app::CardWords::LightDetail;
    const auto detail = app::CardWords::lightDetail(supported, on);
    // Anything other than unsupported or blink reads as "leftToMacOS".
    const char* kind = detail == D::unsupported ? "unsupported"
                       : detail == D::blink     ? "blink"
                                                : "leftToMacOS";
    return {{"kind", QString::fromLatin1(kind)}, {"text", app::CardWords::lightDetailText(detail)}};
}

QString SettingsRules::lightHelp(bool supported) {
    return app::CardWords::lightHelp(supported);
}

QString SettingsRules::topUpHelp() {
    return app::CardWords::topUpCardHelp();
}

QVariantMap SettingsRules::startupDetail(const QString& status, const QString& error) {
    using D = app::CardWords::StartupDetail;
    const auto detail = app::CardWords::startupDetail(status, error);
    // The last arm catches every remaining detail as "byHand". The error string is also passed on
    // to build the text.
    const char* kind = detail == D::approval     ? "approval"
                       : detail == D::error      ? "error"
                       : detail == D::withTheMac ? "withTheMac"
                                                 : "byHand";
    return {{"kind", QString::fromLatin1(kind)}, {"text", app::CardWords::startupDetailText(detail, error)}};
}

QVariantMap SettingsRules::updateWords(const QVariantMap& m) {
    app::UpdateFacts facts;
    // A missing automatic key defaults to true, while critical and unreachable default to false.
    facts.automatic = m.value("automatic", true).toBool();
    facts.critical = m.value("critical").toBool();
    // available is set only when present, so a null version stays none rather than an empty
    // string.
    if (const QVariant v = m.value("available"); present(v)) facts.available = v.toString();
    facts.unreachable = m.value("unreachable").toBool();
    // lastCheck is read as a date and turned into seconds since the epoch, keeping fractions. For
    // example, 1500 ms gives 1.5.
    if (const QVariant v = m.value("lastCheck"); present(v))
        facts.lastCheck = app::instantFromSeconds(double(v.toDateTime().toMSecsSinceEpoch()) / 1000);
    return {{"status", app::UpdateWords::status(facts)}, {"short", app::UpdateWords::shortWords(facts)}};
}

QString SettingsRules::updatesHelp(const QString& status, const QString& host) {
    return app::CardWords::updatesHelp(status, host);
}

QString SettingsRules::checkLink(bool checking) {
    return app::CardWords::checkLink(checking);
}
