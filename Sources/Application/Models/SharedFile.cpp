#include "Models/SharedFile.hpp"

#include "Platform/SysRoot.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

std::optional<std::string> readSharedFile(const std::string& macPath, std::size_t limit) {
    const std::string path = platform::systemPath(macPath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= limit;
    char buffer[8192];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        ok = bytes.size() <= limit; // it may grow while read
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return bytes;
}

std::optional<nlohmann::json> readJsonObject(const std::string& macPath) {
    const auto bytes = readSharedFile(macPath);
    if (!bytes) return std::nullopt;
    auto json = nlohmann::json::parse(*bytes, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    return json;
}

} // namespace app
