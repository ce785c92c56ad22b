#include "NoFollow.hpp"

#include "Fd.hpp"

#include <cerrno>
#include <fcntl.h>

namespace nofollow {

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int openDirectory(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int open(const std::string& path, int flags, mode_t mode) {
    Fd directory(openDirectory(directoryOf(path)));
    if (!directory) return -1;
    return ::openat(directory.get(), nameOf(path).c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

} // namespace nofollow
