/*
 * Carries out the This Mac page's actions and supplies its facts. Each repair casts the object it
 * is handed to ChargeSettings and does nothing when the cast fails. The other calls go straight to
 * ChargeService, the bundle, Diagnostics, HistoryStore and the desktop, turning std::string
 * results into QString.
 */
#include "App/Bridges/MacActions.hpp"

#include "App/Desktop/Clipboard.hpp"
#include "App/Desktop/Opener.hpp"
#include "Logic/History/HistoryStore.hpp"
#include "Models/AppBundle.hpp"
#include "Models/ChargeService.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/Diagnostics.hpp"
#include "Models/OnboardingModel.hpp"

#include <QDesktopServices>
#include <QUrl>

namespace {

app::ChargeSettings* model(QObject* settings) {
    return qobject_cast<app::ChargeSettings*>(settings);
}

QString string(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

QString MacActions::migrationCommand() {
    // A missing command becomes an empty string.
    return string(app::ChargeService::migrationCommand().value_or(std::string()));
}

// Only whether an installer is known matters; its value is dropped.
bool MacActions::manualInstaller() {
    return app::ChargeService::manualInstaller().has_value();
}

QString MacActions::makerSite() {
    // An absent bundle entry gives an empty site.
    return string(app::bundle::info("TovrinMakerSite").value_or(std::string()));
}

QVariantMap MacActions::machine() {
    namespace D = app::Diagnostics;
    return {{"macName", string(D::macName())},
            {"macModel", string(D::macModel())},
            {"macOSVersion", string(D::macOSVersion())},
            {"appVersion", string(D::appVersion())},
            {"build", string(D::build())}};
}

QVariantMap MacActions::historySummary() {
    // Read anew on each call; days and bytes go out as qlonglong.
    const auto summary = app::HistoryStore::summary();
    return {{"days", qlonglong(summary.days)}, {"bytes", qlonglong(summary.bytes)}};
}

QString MacActions::report(QObject* settings) {
    const auto* s = model(settings);
    return s ? app::Diagnostics::report(*s) : QString();
}

void MacActions::copyReport(QObject* settings) {
    // For anything but a settings model nothing is copied, and the clipboard keeps what it held.
    if (model(settings)) Clipboard::copy(report(settings));
}

void MacActions::install(QObject* settings) {
    if (auto* s = model(settings)) s->installService();
}

void MacActions::reinstall(QObject* settings) {
    if (auto* s = model(settings)) s->reinstallService();
}

void MacActions::replace(QObject* settings) {
    // The model ignores a second start while one runs.
    if (auto* s = model(settings)) s->migrateLegacyService();
}

void MacActions::remove(QObject* settings) {
    if (auto* s = model(settings)) s->removeService();
}

void MacActions::eraseEverything(QObject* settings) {
    if (auto* s = model(settings)) s->removeEverything();
}

void MacActions::openLoginItems() {
    app::ChargeService::openLoginItems();
}

void MacActions::openTerminal() {
    opener::openTarget(QString::fromLatin1(app::OnboardingModel::terminalApplication));
}

// StrictMode refuses malformed addresses instead of mending them, and an address without a scheme
// is refused too. Otherwise the result is what openUrl reports.
bool MacActions::openLink(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    return QDesktopServices::openUrl(url);
}
