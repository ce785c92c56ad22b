/*
 * Writes each stamped line to standard output and appends it to daemon.log, in a directory opened
 * without following links. One shared State holds the directory, the cap, the open descriptor and
 * the byte count. open fills the descriptor lazily, and append rotates to daemon.log.1 before a
 * line would pass the cap. When the file cannot be opened or written, lines still reach standard
 * output, and one reason goes to standard error until an open succeeds. repairPermissions resets
 * modes, and reset points the state elsewhere for tests.
 */
#include "LogFile.hpp"

#include "Daemon/Tick/Globals.hpp"
#include "Fd.hpp"
#include "NoFollow.hpp"
#include "Platform/Clock.hpp"
#include "Platform/Directories.hpp"
#include "Platform/SysRoot.hpp"
#include "Platform/UtcStamp.hpp"
#include "Platform/WriteAll.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned directoryMode = 0755;
constexpr unsigned fileMode = 0644;
constexpr const char* logName = "daemon.log";
constexpr const char* oldLogName = "daemon.log.1";
constexpr const char* errLogName = "daemon.err.log";

constexpr const char* macDirectory = "/Library/Logs/Tovrin";

struct State {
    std::string directory = platform::systemPath(macDirectory);
    std::size_t cap = LogFile::defaultCap;
    Fd handle;
    std::size_t written = 0;
    bool silenceSaid = false; // why the file log stopped, said once on standard error
};

// A function-local static, built on first call, so systemPath is resolved then rather than at
// program start.
State& state() {
    static State s;
    return s;
}

// The file log stops only with a reason on standard error, once until it works again.
void sayWhySilent(const std::string& why) {
    State& s = state();
    if (s.silenceSaid) return;
    s.silenceSaid = true;
    std::string text = "⚠️ daemon.log: " + why + " — logging to standard output only\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// The caller's errno is read as the argument before lstat here can change it. The lstat tells a
// planted link apart from other failures.
std::string reasonFor(const std::string& path, int error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return path + " is a symbolic link, not followed";
    return path + ": " + std::strerror(error);
}

std::string octal(unsigned mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%o", mode);
    return text;
}

} // namespace

void log(std::string_view message) {
    auto now = std::chrono::duration<double>(platform::clock::now().time_since_epoch()).count();
    std::string text = LogFile::line(now, message);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    LogFile::append(text);
}

namespace LogFile {

std::string line(double secondsSince1970, std::string_view message) {
    std::string text = platform::utcStamp(secondsSince1970, "%Y-%m-%dT%H:%M:%SZ");
    text.reserve(text.size() + message.size() + 3);
    text.append("  ").append(message).append("\n");
    return text;
}

std::string directory() {
    return state().directory;
}

std::optional<int> open() {
    State& s = state();
    if (s.handle) return s.handle.get();
    platform::makeDirectories(s.directory, directoryMode);
    // A root service never writes through a link someone planted in place of
    // its log directory or file, nor waits on a pipe put there: only a regular
    // file in the directory itself is kept.
    Fd directory(nofollow::openDirectory(s.directory));
    if (!directory) {
        sayWhySilent(reasonFor(s.directory, errno));
        return std::nullopt;
    }
    constexpr int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    // O_EXCL lets this succeed only for a file this call creates, so only such a file is chmodded.
    // An existing log is opened by the second openat and keeps its mode.
    int fd = ::openat(directory.get(), logName, flags | O_CREAT | O_EXCL, fileMode);
    if (fd >= 0)
        ::fchmod(fd, fileMode); // a new log is readable by everyone, whatever the umask
    else
        fd = ::openat(directory.get(), logName, flags);
    if (fd < 0) {
        sayWhySilent(reasonFor(s.directory + "/" + logName, errno));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        sayWhySilent(s.directory + "/" + logName + " is not a regular file");
        return std::nullopt;
    }
    // Clearing the flag lets a later failure be reported again.
    s.silenceSaid = false;
    s.handle.reset(fd);
    // The count starts at the file's current size, so bytes from earlier runs count toward the
    // cap.
    off_t end = ::lseek(fd, 0, SEEK_END);
    s.written = end > 0 ? static_cast<std::size_t>(end) : 0;
    return fd;
}

void append(std::string_view line) {
    if (gPurged) return;
    State& s = state();
    auto fd = open();
    if (!fd) return;
    // Checked before writing. With the 4 MiB cap, 4,194,000 bytes written and a 400-byte line,
    // 4,194,400 exceeds 4,194,304, so the file rotates first and the line starts the new
    // daemon.log. open then recounts from the new file.
    if (s.written + line.size() > s.cap) {
        rotate();
        fd = open();
        if (!fd) return;
    }
    if (!platform::writeAll(*fd, line)) sayWhySilent(std::string("writing failed: ") + std::strerror(errno));
    s.written += line.size();
}

void rotate() {
    State& s = state();
    // Closing first makes the next open create a fresh daemon.log rather than append to the
    // renamed file.
    s.handle.reset();
    Fd directory(nofollow::openDirectory(s.directory));
    if (directory) {
        ::unlinkat(directory.get(), oldLogName, 0);
        ::renameat(directory.get(), logName, directory.get(), oldLogName);
    }
    s.written = 0;
}

std::optional<std::string> setMode(int fd, Kind kind, unsigned mode) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    bool fits = kind == Kind::directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
    // Only the permission, setuid, setgid and sticky bits are compared. A mode of 0700 against
    // 0755 yields 700 → 755.
    unsigned bits = st.st_mode & 07777;
    if (!fits || bits == mode) return std::nullopt;
    if (::fchmod(fd, mode) != 0) return std::nullopt;
    return octal(bits) + " → " + octal(mode);
}

std::vector<std::string> repairPermissions() {
    std::vector<std::string> repairs;
    const std::string& dir = state().directory;
    Fd dirFd(nofollow::openDirectory(dir));
    if (!dirFd) return repairs;
    // The log names the directory as the Mac does, whatever the system root.
    const std::string shown = dir == platform::systemPath(macDirectory) ? macDirectory : dir;
    if (auto repair = setMode(dirFd.get(), Kind::directory, directoryMode))
        repairs.push_back(shown + " " + *repair);
    for (const char* name : {logName, oldLogName, errLogName}) {
        Fd file(::openat(dirFd.get(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!file) continue;
        if (auto repair = setMode(file.get(), Kind::regular, fileMode))
            repairs.push_back(std::string(name) + " " + *repair);
    }
    return repairs;
}

void reset(const std::string& directory, std::size_t cap) {
    State& s = state();
    // Closing the descriptor makes the next open use the new directory; silenceSaid is left as it
    // was.
    s.handle.reset();
    s.directory = directory;
    s.cap = cap;
    s.written = 0;
}

} // namespace LogFile
