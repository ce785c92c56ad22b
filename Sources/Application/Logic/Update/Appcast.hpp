#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <string>
#include <string_view>

// The update feed: an RSS-style XML file whose items each announce one
// release, newest first or not:
//
//   <rss version="2.0"><channel>
//     <item>
//       <version>1.4.0</version>               compared, dotted numbers
//       <displayVersion>1.4</displayVersion>   shown; the version when absent
//       <critical/>                            this release replaces a bad one
//       <link>https://…/Tovrin-1.4</link>      the release's download page
//     </item>
//   </channel></rss>
namespace app {

struct UpdateItem {
    std::string version;
    QString displayVersion;
    bool critical = false;
    QUrl link; // http or https only: it is only ever opened in the browser
    bool operator==(const UpdateItem&) const = default;
};

struct AppcastReading {
    bool readable = false;           // well-formed XML with an <rss><channel>
    std::optional<UpdateItem> newer; // the newest release above the running version
};

// An item without a version or without a web link is skipped.
AppcastReading readAppcast(const QByteArray& xml, std::string_view runningVersion);

} // namespace app
