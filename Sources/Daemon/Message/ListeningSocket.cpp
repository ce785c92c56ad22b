#include "ListeningSocket.hpp"

#include "Platform/Directories.hpp"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Message {

namespace {

// The run directory must be one only this user (root) can change: anyone else
// could put their own socket in the service's place.
bool safeDirectory(const std::string& directory) {
    platform::makeDirectories(directory);
    struct stat st {};
    return ::lstat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

std::variant<int, std::string> openListeningSocket(const std::string& path) {
    const std::string directory = platform::directoryOf(path);
    if (!safeDirectory(directory)) return directory + " may be changed by others";
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return path + " is in the way";
        ::unlink(path.c_str()); // left by an earlier run: one service per system
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return path + " is too long for a socket";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int on = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        // Any user's application may connect; the peer check decides who is served.
        ::chmod(path.c_str(), 0666) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        std::string reason = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return path + ": " + reason;
    }
    return fd;
}

} // namespace Message
