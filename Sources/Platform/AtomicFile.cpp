#include "AtomicFile.hpp"

#include "Directories.hpp"
#include "ReadFile.hpp"
#include "WriteAll.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

mode_t processUmask() {
    static const mode_t mask = [] {
        mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return mask;
}

// A name beside the target that no one else uses: the process and a count
// make it unique here, O_EXCL makes sure of it. Created with `mode` as far as
// the umask lets it.
int createTemporary(int directory, const std::string& name, mode_t mode, std::string& temp) {
    static std::atomic<unsigned> count{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[40];
        std::snprintf(suffix, sizeof suffix, ".tmp-%d-%u", static_cast<int>(::getpid()), count++);
        temp = name + suffix;
        int fd =
            ::openat(directory, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Reading a small file back costs far less than replacing it (a new inode, a
// disk write, a wake-up for whoever watches the directory).
bool alreadyHolds(int directory, const std::string& name, const struct stat& st, std::string_view content) {
    if (!S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) != content.size()) return false;
    int fd = ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    auto held = readRegular(fd, content.size());
    ::close(fd);
    return held == content;
}

} // namespace

bool writeFileAtomically(const std::string& path, std::string_view content) {
    const std::string directoryPath = directoryOf(path);
    const std::string name = nameOf(path);
    // The directory itself, never a link put in its place: a root writer must
    // not be sent elsewhere. A link at the name is replaced, not followed.
    int directory = ::open(directoryPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) return false;
    struct stat old {};
    const bool regular =
        ::fstatat(directory, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    if (regular && alreadyHolds(directory, name, old, content)) {
        ::close(directory);
        return true;
    }
    // What we publish is read by other users: keep the mode of the file being
    // replaced, else the usual 0644; a change of mode only when the umask took
    // bits away.
    const mode_t mode = regular ? (old.st_mode & 07777) : 0644;
    std::string temp;
    int fd = createTemporary(directory, name, mode, temp);
    if (fd < 0) {
        int error = errno;
        ::close(directory);
        errno = error;
        return false;
    }
    bool ok = writeAll(fd, content);
    if (ok && (mode & processUmask()) != 0) ok = ::fchmod(fd, mode) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::renameat(directory, temp.c_str(), directory, name.c_str()) == 0;
    int error = errno;
    if (!ok) ::unlinkat(directory, temp.c_str(), 0);
    ::close(directory);
    errno = error;
    return ok;
}

} // namespace platform
