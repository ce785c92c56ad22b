#include "JsonFile.hpp"

#include "Files/NoFollow.hpp"
#include "LogFile.hpp"
#include "Platform/AtomicFile.hpp"
#include "Platform/SysRoot.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using nlohmann::json;

std::optional<json> readJsonObject(std::string_view macPath) {
    std::string path = platform::systemPath(macPath).string();
    // Only a regular file is read, and without blocking: a pipe or a device put
    // at the path must not stall the service.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[8192];
    while (ok) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

bool writeJsonObject(std::string_view macPath, const json& object) {
    // nlohmann's objects keep their keys sorted. A string that is not UTF-8 (a
    // path, say) is written with replacement characters instead of failing.
    std::string bytes = object.dump(-1, ' ', false, json::error_handler_t::replace);
    const std::string path = platform::systemPath(macPath).string();
    const bool written = platform::writeFileAtomically(path, bytes);
    // A directory replaced by a link is not written through; said once, until a write goes through again.
    static bool linkSaid = false;
    struct stat st {};
    const bool linked =
        !written && ::lstat(nofollow::directoryOf(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    if (linked && !linkSaid)
        log("⚠️ " + nofollow::directoryOf(std::string(macPath)) +
            " is a symbolic link — nothing is written through it");
    if (written || linked) linkSaid = linked;
    return written;
}
