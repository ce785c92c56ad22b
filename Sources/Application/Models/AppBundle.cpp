#include "Models/AppBundle.hpp"

#include "Platform/SysRoot.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>
#include <filesystem>

namespace app::bundle {
namespace {

std::optional<std::string>& testingPath() {
    static std::optional<std::string> path;
    return path;
}

std::string resolved(const std::filesystem::path& p) {
    std::error_code error;
    auto canonical = std::filesystem::weakly_canonical(p, error);
    return error ? p.lexically_normal().string() : canonical.string();
}

} // namespace

std::string path() {
    if (testingPath()) return resolved(*testingPath());
    return resolved(std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / ".." /
                    "..");
}

void setPathForTesting(const std::string& bundle) {
    testingPath() = bundle;
}

std::string macPath() {
    const std::string root = resolved(platform::sysroot());
    const std::string own = path();
    if (root == "/" || !own.starts_with(root + "/")) return own;
    return own.substr(root.size());
}

std::string daemonPath() {
    return resolved(std::filesystem::path(path()) / "Contents/MacOS/tovrin-daemon");
}

std::optional<std::string> info(const std::string& key) {
    QFile file(QString::fromStdString(path() + "/Contents/Info.plist"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QXmlStreamReader xml(&file);
    QString lastKey;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto element = xml.name().toString();
        if (element == u"plist" || element == u"dict") continue;
        const auto text = xml.readElementText(QXmlStreamReader::SkipChildElements);
        if (element == u"key") {
            lastKey = text;
            continue;
        }
        if (lastKey == QString::fromStdString(key))
            return element == u"string" ? std::optional(text.toStdString()) : std::nullopt;
        lastKey.clear();
    }
    return std::nullopt;
}

std::optional<std::string> resource(const std::string& name) {
    const auto file = std::filesystem::path(path()) / "Contents/Resources" / name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    return file.string();
}

} // namespace app::bundle
