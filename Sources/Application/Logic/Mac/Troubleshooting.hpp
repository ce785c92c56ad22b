#pragma once

#include "Logic/History/HistoryStore.hpp"

#include <QString>
#include <QStringList>
#include <optional>

// The facts of the This Mac page's troubleshooting card, as its rows show them,
// and the maker's addresses of its footer.
namespace app::Troubleshooting {

// "v1.2 · up 3 h", "v1.2" without a start time, "—" without a fresh status.
QString daemonDetail(const std::optional<QString>& version, const std::optional<QString>& uptime);
QString tovrinVersion(const QString& appVersion, const QString& build);
QString orDash(const std::optional<QString>& text);
// The controller keys with one space between them.
QString keys(const QStringList& names);
QString forcedDischarge(bool supported);
QString historyOnDisk(const HistoryStore::Summary& summary);
QString reportHelp(bool copied);
QString reportButton(bool copied);
// Only a service that is registered, or waits to be, can be removed.
bool offersRemoval(bool daemonInstalled, bool serviceNeedsApproval);

struct Links {
    QString website;
    QString privacy;
    QString mail;
};
// From the maker's web site ("https://example.org"): the site, its privacy
// page and the contact mailbox at the site's host.
Links makerLinks(const QString& site);

} // namespace app::Troubleshooting
