/*
 * Works out the running bundle's paths once and serves them under one mutex. `facts` builds them
 * on first use from the executable's directory or a test path, and `info` reads the Info.plist
 * string values on the first request. `setPathForTesting` discards what was worked out, so the
 * next call recomputes from the new path. `resource` goes through `path` and then checks the file
 * without holding the lock.
 */
#include "Models/AppBundle.hpp"

#include "Platform/SysRoot.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>
#include <filesystem>
#include <map>
#include <mutex>

namespace app::bundle {
namespace {

// The bundle does not move while the application runs: its place, the Mac's
// name for it, its service's path and its Info.plist are worked out once (the
// status poll asks for them many times, and each canonicalisation walks the
// path link by link).
struct Facts {
    std::string path;
    std::string macPath;
    std::string daemonPath;
    std::optional<std::map<std::string, std::string>> info; // read on first use
};

// Guards testingPath and known; path, macPath, daemonPath and info lock it before calling facts.
std::mutex factsMutex;
std::optional<std::string> testingPath;
std::optional<Facts> known;

std::string resolved(const std::filesystem::path& p) {
    std::error_code error;
    auto canonical = std::filesystem::weakly_canonical(p, error);
    // On failure the path is only tidied of "." and ".." segments, not resolved through links.
    return error ? p.lexically_normal().string() : canonical.string();
}

Facts findFacts() {
    Facts facts;
    facts.path =
        resolved(testingPath ? std::filesystem::path(*testingPath)
                             : std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
                                   ".." / "..");
    const std::string root = resolved(platform::sysroot());
    facts.macPath =
        root == "/" || !facts.path.starts_with(root + "/") ? facts.path : facts.path.substr(root.size());
    facts.daemonPath = resolved(std::filesystem::path(facts.path) / "Contents/MacOS/tovrin-daemon");
    return facts;
}

Facts& facts() {
    if (!known) known = findFacts();
    return *known;
}

// The plist's string values by key; other values are left out.
std::map<std::string, std::string> readInfo(const std::string& bundle) {
    std::map<std::string, std::string> strings;
    QFile file(QString::fromStdString(bundle + "/Contents/Info.plist"));
    if (!file.open(QIODevice::ReadOnly)) return strings;
    QXmlStreamReader xml(&file);
    QString lastKey;
    while (!xml.atEnd()) {
        // A nested dict is entered, so its keys join the same flat map. Any other element, an
        // array included, is read whole and clears the pending key.
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto element = xml.name().toString();
        if (element == u"plist" || element == u"dict") continue;
        const auto text = xml.readElementText(QXmlStreamReader::SkipChildElements);
        if (element == u"key") {
            lastKey = text;
            continue;
        }
        if (element == u"string" && !lastKey.isNull())
            strings.try_emplace(lastKey.toStdString(), text.toStdString());
        lastKey = QString();
    }
    return strings;
}

} // namespace

std::string path() {
    std::lock_guard lock(factsMutex);
    return facts().path;
}

void setPathForTesting(const std::string& bundle) {
    std::lock_guard lock(factsMutex);
    testingPath = bundle;
    known.reset();
}

std::string macPath() {
    std::lock_guard lock(factsMutex);
    return facts().macPath;
}

std::string daemonPath() {
    std::lock_guard lock(factsMutex);
    return facts().daemonPath;
}

std::optional<std::string> info(const std::string& key) {
    std::lock_guard lock(factsMutex);
    auto& all = facts();
    if (!all.info) all.info = readInfo(all.path);
    const auto it = all.info->find(key);
    if (it == all.info->end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> resource(const std::string& name) {
    const auto file = std::filesystem::path(path()) / "Contents/Resources" / name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    return file.string();
}

} // namespace app::bundle
