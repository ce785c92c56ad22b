/*
 * Produces the Settings cards' user-facing text, all translated in one context. Most functions
 * choose between two or three fixed sentences from a flag or a count. The light and login-item
 * cells are split into a classifier that returns an enum and a text function for that enum, so
 * callers can act on the state without comparing strings. Temperatures prefer the application's
 * own reading over the service's.
 */
#include "Logic/Settings/CardWords.hpp"

#include "Logic/Format/Fmt.hpp"

#include <QCoreApplication>

namespace app::CardWords {
namespace {

// Every string in this file uses the "SettingsCards" context, so the translations must be filed
// under it.
QString tr(const char* text) {
    return QCoreApplication::translate("SettingsCards", text);
}

QString notOnThisMac() {
    return tr("Not on this Mac");
}

} // namespace

QString dischargeDetail(bool supported) {
    return supported ? tr("Comes back down to the limit on its own, even plugged in") : notOnThisMac();
}

QString dischargeHelp(bool supported) {
    return supported
               ? tr("If the battery is above your limit, Tovrin cuts the adapter so it comes back down, even "
                    "plugged in. It costs a little cycle life, and nothing sits at 100% any more.")
               : tr("This Mac won’t let software cut the power.");
}

QString temperatureLine(std::optional<double> batteryCelsius, std::optional<double> serviceCelsius) {
    // Uses the first reading present: battery 31.5 with service 33 shows 31.5. Only when both are
    // empty is the sentence without a figure used.
    const auto t = batteryCelsius ? batteryCelsius : serviceCelsius;
    if (!t) return tr("Heat wears a battery as much as a full charge does.");
    // The unit is appended after translation, so translators see only the placeholder for the
    // number.
    return tr("Heat wears a battery as much as a full charge does. It’s at %1 right now.")
        .arg(Fmt::oneDecimal(*t) + QStringLiteral(" °C"));
}

QString thermalHelp(std::optional<double> batteryCelsius, std::optional<double> serviceCelsius) {
    return temperatureLine(batteryCelsius, serviceCelsius) + QLatin1Char(' ') +
           tr("Charging starts again 3 °C lower.");
}

QString pauseLabel(int celsius) {
    return QString::number(celsius) + QStringLiteral(" °C");
}

LightDetail lightDetail(bool supported, bool on) {
    // Unsupported outranks `on`, so a Mac that cannot drive the light reads "Not on this Mac"
    // whatever the setting.
    if (!supported) return LightDetail::unsupported;
    return on ? LightDetail::blink : LightDetail::leftToMacOS;
}

QString lightDetailText(LightDetail detail) {
    switch (detail) {
    case LightDetail::unsupported:
        return notOnThisMac();
    case LightDetail::blink:
        return tr("Follows the charge");
    case LightDetail::leftToMacOS:
        // Breaking out to a shared return gives a result for values outside the enum as well.
        break;
    }
    return tr("Left to macOS");
}

QString lightHelp(bool supported) {
    return supported
               ? tr("Steady green at your limit, blinking on the way there, amber on a normal charge. The "
                    "light can be seen even with the lid shut.")
               : tr("This Mac has no MagSafe light we can drive.");
}

QString topUpLabel(int hours) {
    // Any nonzero hour count gets the 12-hour wording, the same rule TopUpChoice::selected
    // applies.
    return hours == 0 ? tr("When you unplug") : tr("After 12 hours");
}

QString topUpHelp(int hours) {
    return hours == 0 ? tr("As soon as you leave with the Mac") : tr("Even if it stays plugged in");
}

QString topUpCardHelp() {
    return tr("Top-up charges to 100% once, before you leave. Then your limit comes back on its own.");
}

StartupDetail startupDetail(const QString& status, const QString& error) {
    // Approval is checked before the error, so a pending approval hides any error text; an error
    // in turn beats the plain enabled state.
    if (status == QLatin1String("requiresApproval")) return StartupDetail::approval;
    if (!error.isEmpty()) return StartupDetail::error;
    return status == QLatin1String("enabled") ? StartupDetail::withTheMac : StartupDetail::byHand;
}

QString startupDetailText(StartupDetail detail, const QString& error) {
    switch (detail) {
    case StartupDetail::approval:
        return tr("Approval required");
    case StartupDetail::error:
        // Passed through untranslated, exactly as given.
        return error; // the system's own words
    case StartupDetail::withTheMac:
        return tr("With the Mac");
    case StartupDetail::byHand:
        break;
    }
    return tr("By hand");
}

QString updatesHelp(const QString& status, const QString& host) {
    // The status text comes first and untranslated, then a blank line, then the translated
    // description with the host filled in.
    return status + QStringLiteral("\n\n") +
           tr("Tovrin asks %1 once a day whether a newer version exists, and nothing else: no profile of "
              "your "
              "Mac, no identifier, no usage. Nothing installs until you say yes.")
               .arg(host);
}

QString checkLink(bool checking) {
    return checking ? tr("Checking…") : tr("Check");
}

} // namespace app::CardWords
