#pragma once

#include <QString>
#include <optional>

// What the four cards around the limit and the three cells of the strip say,
// state by state.
namespace app::CardWords {

// Forced discharge.
QString dischargeDetail(bool supported);
QString dischargeHelp(bool supported);

// The heat pause. The application's own reading comes before the service's.
QString temperatureLine(std::optional<double> batteryCelsius, std::optional<double> serviceCelsius);
QString thermalHelp(std::optional<double> batteryCelsius, std::optional<double> serviceCelsius);
QString pauseLabel(int celsius); // "40 °C", not localized

// The MagSafe light: "Not on this Mac", the blink choice, or "Left to macOS".
enum class LightDetail { unsupported, blink, leftToMacOS };
LightDetail lightDetail(bool supported, bool on);
QString lightDetailText(LightDetail detail);
QString lightHelp(bool supported);

QString topUpLabel(int hours);
QString topUpHelp(int hours);
QString topUpCardHelp();

// Start at login: approval, the system's error, or the state.
enum class StartupDetail { approval, error, withTheMac, byHand };
// `status` is the login item's: "enabled", "requiresApproval", …
StartupDetail startupDetail(const QString& status, const QString& error);
QString startupDetailText(StartupDetail detail, const QString& error);

// The updates cell's help: the full state, a blank line, what is asked of whom.
QString updatesHelp(const QString& status, const QString& host);
QString checkLink(bool checking);

} // namespace app::CardWords
