/*
 * Opens a path in two steps: first its parent, with O_DIRECTORY and O_NOFOLLOW, then the last name
 * relative to that descriptor. A link at either level fails the open.
 */
#include "NoFollow.hpp"

#include "Fd.hpp"
#include "Platform/Directories.hpp"

#include <cerrno>
#include <fcntl.h>

namespace nofollow {

int openDirectory(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int open(const std::string& path, int flags, mode_t mode) {
    Fd directory(openDirectory(platform::directoryOf(path)));
    if (!directory) return -1;
    return ::openat(directory.get(), platform::nameOf(path).c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

} // namespace nofollow
