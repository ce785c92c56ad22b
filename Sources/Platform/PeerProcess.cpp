#include "PeerProcess.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::peer {

namespace {

// Files of /proc have no size: read to their end, up to a bound no process of
// the bundle comes near.
constexpr std::size_t procFileCap = 8 * 1024 * 1024;

// The process handle of a socket's peer as recorded at connect, from Linux 6.5;
// the C library's headers may not know it yet.
#ifdef SO_PEERPIDFD
constexpr int peerPidFdOption = SO_PEERPIDFD;
#else
constexpr int peerPidFdOption = 77;
#endif

std::optional<std::string> procFile(pid_t pid, const char* name) {
    if (pid <= 0) return std::nullopt;
    const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    std::array<char, 16 * 1024> chunk{};
    for (;;) {
        ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 || text.size() > procFileCap) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(chunk.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

template <typename T> std::optional<T> number(std::string_view text) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data()) return std::nullopt;
    return value;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Where the system keeps its libraries: only root puts files there.
constexpr std::array<std::string_view, 4> systemLibraries = {"/usr/lib/", "/usr/lib64/", "/lib/", "/lib64/"};

bool inSystemLibraries(std::string_view file) {
    if (file.find("/../") != std::string_view::npos) return false;
    for (auto directory : systemLibraries)
        if (startsWith(file, directory)) return true;
    return false;
}

std::optional<FileId> fileId(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

} // namespace

std::optional<std::uint64_t> startTimeIn(std::string_view stat) {
    // The command name may hold spaces and parentheses: the fields follow its
    // last ')', the state (field 3) first; the start time is field 22.
    auto close = stat.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = stat.substr(close + 1);
    for (int field = 3;; ++field) {
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        if (rest.empty()) return std::nullopt;
        auto token = rest.substr(0, rest.find(' '));
        if (field == 22) return number<std::uint64_t>(token);
        rest.remove_prefix(token.size());
    }
}

std::optional<pid_t> tracerIn(std::string_view status) {
    constexpr std::string_view key = "\nTracerPid:";
    auto at = status.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    auto value = status.substr(at + key.size());
    value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
    return number<pid_t>(value.substr(0, value.find('\n')));
}

std::optional<std::string> loaderVariableIn(std::string_view environ) {
    for (std::string_view rest = environ; !rest.empty();) {
        auto end = rest.find('\0');
        std::string_view entry = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        for (std::string_view name : {"LD_PRELOAD=", "LD_AUDIT=", "LD_LIBRARY_PATH="})
            if (startsWith(entry, name) && entry.size() > name.size())
                return "it was started with " + std::string(name.substr(0, name.size() - 1)) + " set";
    }
    return std::nullopt;
}

std::vector<ExecutableMapping> executableMappingsIn(std::string_view maps) {
    std::vector<ExecutableMapping> mappings;
    for (std::string_view rest = maps; !rest.empty();) {
        auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        // address perms offset device inode [path]
        std::string_view fields = line;
        std::string_view range, perms;
        for (int field = 0; field < 5; ++field) {
            fields.remove_prefix(std::min(fields.find_first_not_of(' '), fields.size()));
            auto space = fields.find(' ');
            if (field == 0) range = fields.substr(0, space);
            if (field == 1) perms = fields.substr(0, space);
            fields.remove_prefix(space == std::string_view::npos ? fields.size() : space);
        }
        fields.remove_prefix(std::min(fields.find_first_not_of(' '), fields.size()));
        const std::string_view path = fields;
        if (perms.find('x') == std::string_view::npos || path.empty() || path.front() == '[') continue;
        mappings.push_back({std::string(range), std::string(path)});
    }
    return mappings;
}

std::optional<std::string> untrustedMapping(const ExecutableMapping& mapping,
                                            const std::optional<MappedFile>& file, FileId program) {
    std::string_view path = mapping.path;
    // The application's QML engine compiles into a shared-memory file it maps twice
    // (writable, then executable): the same kind of code as anonymous JIT pages.
    if (startsWith(path, "/memfd:JITCode:")) return std::nullopt;
    const std::string from = "it runs code from " + mapping.path;
    if (!file) return from + ", which cannot be examined";
    if (file->id == program) return std::nullopt;
    // A library replaced by an update stays mapped under its old name.
    constexpr std::string_view deleted = " (deleted)";
    if (path.size() > deleted.size() && path.substr(path.size() - deleted.size()) == deleted)
        path.remove_suffix(deleted.size());
    // What root alone could have written, where the system keeps code: the
    // file's own owner and mode, not its place, since anyone may copy a bundle.
    if (!inSystemLibraries(path)) return from;
    if (file->owner != 0 || !S_ISREG(file->mode) || (file->mode & (S_IWGRP | S_IWOTH)) != 0)
        return from + ", which root alone does not control";
    return std::nullopt;
}

std::optional<std::uint64_t> startTime(pid_t pid) {
    auto text = procFile(pid, "stat");
    return text ? startTimeIn(*text) : std::nullopt;
}

std::optional<pid_t> tracer(pid_t pid) {
    auto text = procFile(pid, "status");
    return text ? tracerIn(*text) : std::nullopt;
}

std::optional<Unsafe> foreignCode(pid_t pid, FileId program) {
    auto environ = procFile(pid, "environ");
    if (!environ) return Unsafe{"its environment cannot be read", false};
    if (auto variable = loaderVariableIn(*environ)) return Unsafe{*variable};
    auto maps = procFile(pid, "maps");
    if (!maps) return Unsafe{"its mappings cannot be read", false};
    // Each file as it is mapped, through the kernel's own link to it: its
    // name may have been given since to another file.
    const std::string files = "/proc/" + std::to_string(pid) + "/map_files/";
    for (const auto& mapping : executableMappingsIn(*maps)) {
        std::optional<MappedFile> file;
        struct stat st {};
        if (::stat((files + mapping.range).c_str(), &st) == 0)
            file = MappedFile{{st.st_dev, st.st_ino}, st.st_uid, st.st_mode};
        // A library unmapped since maps was read cannot be examined: that says
        // nothing lasting of the process.
        if (auto reason = untrustedMapping(mapping, file, program)) return Unsafe{*reason, file.has_value()};
    }
    return std::nullopt;
}

PidFd::~PidFd() {
    if (fd_ >= 0) ::close(fd_);
}

bool PidFd::running() const {
    if (fd_ < 0) return false;
    // A process handle reads as ready once its process has ended.
    pollfd ready{fd_, POLLIN, 0};
    return ::poll(&ready, 1, 0) == 0;
}

std::shared_ptr<const PidFd> peerHandle(int socket, pid_t pid) {
    int fd = -1;
    socklen_t length = sizeof fd;
    if (::getsockopt(socket, SOL_SOCKET, peerPidFdOption, &fd, &length) == 0)
        return std::make_shared<const PidFd>(fd);
    // The kernel knows the option but gives no handle: the recorded process has
    // ended, and whatever runs under its pid now is another.
    if (errno != ENOPROTOOPT) return std::make_shared<const PidFd>(-1);
    // A kernel that does not record it: the process under the pid now, which
    // is the one that connected unless it ended and its pid was reused since.
    fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return nullptr;
    return std::make_shared<const PidFd>(fd);
}

std::optional<Unsafe> foreignNamespace(pid_t pid) {
    const std::string ns = "/proc/" + std::to_string(pid) + "/ns/";
    for (const char* kind : {"pid", "user"}) {
        auto theirs = fileId(ns + kind);
        if (!theirs) return Unsafe{"its namespaces cannot be read", false};
        if (theirs != fileId(std::string("/proc/self/ns/") + kind))
            return Unsafe{std::string("it runs in a ") + kind + " namespace other than the service's"};
    }
    return std::nullopt;
}

void forbidAttaching() {
    (void)::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace platform::peer
