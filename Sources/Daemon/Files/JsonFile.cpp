#include "JsonFile.hpp"

#include "Fd.hpp"
#include "LogFile.hpp"
#include "NoFollow.hpp"
#include "Platform/AtomicFile.hpp"
#include "Platform/Directories.hpp"
#include "Platform/ReadFile.hpp"
#include "Platform/SysRoot.hpp"
#include "RecordTrouble.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using nlohmann::json;

JsonRead readJsonFile(std::string_view macPath, std::size_t limit) {
    // Only a regular file is read, never through a link, and without blocking:
    // a pipe or a device put at the path must not stall the service.
    Fd fd(nofollow::open(platform::systemPath(macPath), O_RDONLY | O_NONBLOCK));
    auto text = fd ? platform::readRegular(fd.get(), limit) : std::nullopt;
    if (!text) return {};
    if (text->size() > limit) return {.object = std::nullopt, .tooLarge = true};
    // The parser takes a NUL for the end of its input and would read a file cut
    // by one, whatever follows, as valid.
    if (text->find('\0') != std::string::npos) return {};
    json parsed = json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return {};
    return {.object = std::move(parsed), .tooLarge = false};
}

std::optional<json> readJsonObject(std::string_view macPath) {
    return readJsonFile(macPath, jsonReadLimit).object;
}

bool writeJsonObject(std::string_view macPath, const json& object) {
    // nlohmann's objects keep their keys sorted. A string that is not UTF-8 (a
    // path, say) is written with replacement characters instead of failing.
    std::string bytes = object.dump(-1, ' ', false, json::error_handler_t::replace);
    const std::string path = platform::systemPath(macPath);
    const bool written = platform::writeFileAtomically(path, bytes);
    const int error = errno;
    // A directory replaced by a link is not written through; said once, until a write goes through again.
    static bool linkSaid = false;
    struct stat st {};
    const bool linked =
        !written && ::lstat(platform::directoryOf(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    if (linked && !linkSaid)
        log("⚠️ " + platform::directoryOf(std::string(macPath)) +
            " is a symbolic link — nothing is written through it");
    if (written || linked) linkSaid = linked;
    if (!linked) record::attempted(written, error);
    return written;
}
