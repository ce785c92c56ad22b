#include "ReadFile.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<std::string> readRegular(int fd, std::size_t limit) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string text;
    // Grown 8 KB at a time, a string past a few hundred kilobytes is moved to
    // fresh pages at every doubling: a megabyte took 15 ms instead of half of one.
    text.reserve(std::min(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), limit) + 1);
    char buffer[8192];
    while (text.size() <= limit) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    if (text.size() > limit) text.resize(limit + 1);
    return text;
}

std::optional<std::string> readRegularFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto text = readRegular(fd, std::numeric_limits<std::size_t>::max() - 1);
    ::close(fd);
    return text;
}

} // namespace platform
