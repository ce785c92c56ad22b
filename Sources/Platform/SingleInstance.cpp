#include "SingleInstance.hpp"

#include "Directories.hpp"
#include "SysRoot.hpp"

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

bool claimSingleInstance(std::string_view label) {
    std::string directory = systemPath("/var/run");
    makeDirectories(directory);
    std::string path = directory + "/" + std::string(label) + ".lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true; // the descriptor stays open, and the lock held, for the process's life
}

} // namespace platform
