/*
 * Parses the update feed and picks the highest release above the running version. `readAppcast`
 * walks rss, channel and item elements and skips any other element whole. `readItem` gathers one
 * item's fields and rejects an item without a version or a web link. The reading is readable only
 * when a channel was seen and the entire document parsed without error; otherwise any release
 * found is dropped.
 */
#include "Logic/Update/Appcast.hpp"

#include "Logic/Service/Version.hpp"

#include <QXmlStreamReader>

namespace app {
namespace {

bool webLink(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

// <critical/>, <critical>true</critical>; "false" says it is not.
bool criticalFlag(const QString& text) {
    // An empty element counts as critical, so a bare <critical/> flags the release. Any other word
    // than true or 1, such as false, does not.
    const auto word = text.trimmed();
    return word.isEmpty() || word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           word == QLatin1String("1");
}

std::optional<UpdateItem> readItem(QXmlStreamReader& xml) {
    UpdateItem item;
    bool hasVersion = false;
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == QLatin1String("version")) {
            item.version = xml.readElementText().trimmed().toStdString();
            hasVersion = !item.version.empty();
        } else if (name == QLatin1String("displayVersion")) {
            item.displayVersion = xml.readElementText().trimmed();
        } else if (name == QLatin1String("critical")) {
            item.critical = criticalFlag(xml.readElementText());
        } else if (name == QLatin1String("link")) {
            // In StrictMode a malformed address gives an invalid URL, which webLink then rejects.
            item.link = QUrl(xml.readElementText().trimmed(), QUrl::StrictMode);
        } else {
            xml.skipCurrentElement();
        }
    }
    if (!hasVersion || !webLink(item.link)) return std::nullopt;
    if (item.displayVersion.isEmpty()) item.displayVersion = QString::fromStdString(item.version);
    return item;
}

} // namespace

AppcastReading readAppcast(const QByteArray& bytes, std::string_view runningVersion) {
    QXmlStreamReader xml(bytes);
    AppcastReading reading;
    bool channel = false;
    // A document whose root is not rss is still read to its end below, and comes out unreadable
    // because no channel was seen.
    if (xml.readNextStartElement() && xml.name() == QLatin1String("rss")) {
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("channel")) {
                xml.skipCurrentElement();
                continue;
            }
            channel = true;
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("item")) {
                    xml.skipCurrentElement();
                    continue;
                }
                const auto item = readItem(xml);
                // Releases at or below the running version are dropped. Among the rest the highest
                // wins wherever it stands in the feed, and between equal versions the first one
                // kept stays.
                if (!item || version::compare(item->version, runningVersion) <= 0) continue;
                if (!reading.newer || version::compare(item->version, reading.newer->version) > 0)
                    reading.newer = item;
            }
        }
    }
    // The whole text must be well-formed: a feed cut short is no answer.
    while (!xml.atEnd())
        xml.readNext();
    reading.readable = channel && !xml.hasError();
    if (!reading.readable) reading.newer.reset();
    return reading;
}

} // namespace app
