#include "PeerProcess.hpp"

#include <array>
#include <charconv>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform::peer {

namespace {

// Files of /proc have no size: read to their end, up to a bound no process of
// the bundle comes near.
constexpr std::size_t procFileCap = 8 * 1024 * 1024;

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

// Where the system keeps its libraries: only root can change them.
constexpr std::array<std::string_view, 4> systemLibraries = {"/usr/lib/", "/usr/lib64/", "/lib/", "/lib64/"};

bool trusted(std::string_view file, std::string_view contents) {
    if (file.find("/../") != std::string_view::npos) return false;
    if (!contents.empty() && startsWith(file, contents) && file.size() > contents.size() &&
        file[contents.size()] == '/')
        return true;
    for (auto directory : systemLibraries)
        if (startsWith(file, directory)) return true;
    return false;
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

std::optional<std::string> foreignMappingIn(std::string_view maps, std::string_view contents) {
    for (std::string_view rest = maps; !rest.empty();) {
        auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        // address perms offset device inode [path]
        std::string_view fields = line;
        std::string_view perms;
        for (int field = 0; field < 5; ++field) {
            fields.remove_prefix(std::min(fields.find_first_not_of(' '), fields.size()));
            auto space = fields.find(' ');
            if (field == 1) perms = fields.substr(0, space);
            fields.remove_prefix(space == std::string_view::npos ? fields.size() : space);
        }
        fields.remove_prefix(std::min(fields.find_first_not_of(' '), fields.size()));
        const std::string_view path = fields;
        // Only what may run matters; anonymous code (a JIT's) and the kernel's own ([vdso]) carry no file.
        if (perms.find('x') == std::string_view::npos || path.empty() || path.front() == '[') continue;
        std::string_view file = path;
        constexpr std::string_view deleted = " (deleted)";
        if (file.size() > deleted.size() && file.substr(file.size() - deleted.size()) == deleted)
            file.remove_suffix(deleted.size());
        // The application's QML engine compiles into a shared-memory file it maps twice
        // (writable, then executable): the same kind of code as anonymous JIT pages.
        if (startsWith(file, "/memfd:JITCode:")) continue;
        if (!trusted(file, contents)) return "it runs code from " + std::string(path);
    }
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

std::optional<std::string> foreignCode(pid_t pid, std::string_view contents) {
    auto environ = procFile(pid, "environ");
    if (!environ) return "its environment cannot be read";
    if (auto variable = loaderVariableIn(*environ)) return variable;
    auto maps = procFile(pid, "maps");
    if (!maps) return "its mappings cannot be read";
    return foreignMappingIn(*maps, contents);
}

void forbidAttaching() {
    (void)::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace platform::peer
