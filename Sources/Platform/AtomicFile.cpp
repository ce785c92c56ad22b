#include "AtomicFile.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A name beside the target that no one else uses: the process and a count
// make it unique here, O_EXCL makes sure of it.
int createTemporary(int directory, const std::string& name, std::string& temp) {
    static std::atomic<unsigned> count{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[40];
        std::snprintf(suffix, sizeof suffix, ".tmp-%d-%u", static_cast<int>(::getpid()), count++);
        temp = name + suffix;
        int fd =
            ::openat(directory, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeAllTo(int fd, std::string_view content) {
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool writeFileAtomically(const std::string& path, std::string_view content) {
    const auto slash = path.rfind('/');
    const std::string directoryPath = slash == std::string::npos ? "."
                                      : slash == 0               ? "/"
                                                                 : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The directory itself, never a link put in its place: a root writer must
    // not be sent elsewhere. A link at the name is replaced, not followed.
    int directory = ::open(directoryPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) return false;
    std::string temp;
    int fd = createTemporary(directory, name, temp);
    if (fd < 0) {
        int error = errno;
        ::close(directory);
        errno = error;
        return false;
    }
    bool ok = writeAllTo(fd, content);
    // The temporary file is 0600: keep the mode of the file being replaced,
    // else the usual 0644, since what we publish is read by other users.
    struct stat old {};
    mode_t mode = ::fstatat(directory, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)
                      ? (old.st_mode & 07777)
                      : 0644;
    if (ok) ok = ::fchmod(fd, mode) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::renameat(directory, temp.c_str(), directory, name.c_str()) == 0;
    int error = errno;
    if (!ok) ::unlinkat(directory, temp.c_str(), 0);
    ::close(directory);
    errno = error;
    return ok;
}

} // namespace platform
