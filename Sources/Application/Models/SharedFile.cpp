#include "Models/SharedFile.hpp"

#include "Platform/ReadFile.hpp"
#include "Platform/SysRoot.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

std::optional<std::string> readSharedFile(const std::string& macPath, std::size_t limit) {
    const std::string path = platform::systemPath(macPath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // A runaway file is not read at all: at every poll it would cost the GUI thread the limit's worth.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > static_cast<off_t>(limit)) {
        ::close(fd);
        return std::nullopt;
    }
    auto bytes = platform::readRegular(fd, limit);
    ::close(fd);
    if (!bytes || bytes->size() > limit) return std::nullopt;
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
