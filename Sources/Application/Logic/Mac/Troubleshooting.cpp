/*
 * Formats the troubleshooting card's rows and the footer's links as strings. A missing value shows
 * an em dash, and the copied flag switches the report's help text and button label.
 */
#include "Logic/Mac/Troubleshooting.hpp"

#include "Logic/Mac/MacWords.hpp"

#include <QCoreApplication>
#include <QUrl>

namespace app::Troubleshooting {
namespace {

QString tr(const char* english) {
    return QCoreApplication::translate("MacPage", english);
}

// The single placeholder shown for every missing value.
const QString dash = QStringLiteral("—");

} // namespace

QString daemonDetail(const std::optional<QString>& version, const std::optional<QString>& uptime) {
    if (!version) return dash;
    // Without an uptime, the version is shown untranslated with only a "v" in front.
    if (!uptime) return QStringLiteral("v") + *version;
    return tr("v%1 · up %2").arg(*version, *uptime);
}

QString tovrinVersion(const QString& appVersion, const QString& build) {
    return tr("Version %1 (%2)").arg(appVersion, build);
}

QString orDash(const std::optional<QString>& text) {
    return text ? *text : dash;
}

QString keys(const QStringList& names) {
    return names.isEmpty() ? dash : names.join(QLatin1Char(' '));
}

QString forcedDischarge(bool supported) {
    return supported ? tr("Available") : tr("Unavailable");
}

QString historyOnDisk(const HistoryStore::Summary& summary) {
    // 0 days shows "Nothing yet" rather than a size.
    return summary.days >= 1 ? MacWords::historyText(summary) : tr("Nothing yet");
}

QString reportHelp(bool copied) {
    return copied
               ? tr("Copied to the clipboard.")
               : tr("Everything above in one block, to attach to a bug report. It goes to your clipboard and "
                    "nowhere else.");
}

QString reportButton(bool copied) {
    return copied ? tr("Copied") : tr("Copy");
}

bool offersRemoval(bool daemonInstalled, bool serviceNeedsApproval) {
    return daemonInstalled || serviceNeedsApproval;
}

Links makerLinks(const QString& site) {
    QString base = site;
    // Every trailing slash is removed, so a site ending in "//" still gets exactly one slash
    // before "/legal/privacy".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString host = QUrl(base).host();
    return {base, base + QStringLiteral("/legal/privacy"),
            host.isEmpty() ? QString() : QStringLiteral("mailto:hello@") + host};
}

} // namespace app::Troubleshooting
