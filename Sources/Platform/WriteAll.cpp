/*
 * Both writers share one loop that retries on EINTR and moves past short writes. They differ only
 * in the call, and send adds MSG_NOSIGNAL.
 */
#include "WriteAll.hpp"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

template <typename Write> bool writeEach(std::string_view bytes, Write write) {
    while (!bytes.empty()) {
        ssize_t n = write(bytes);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes would make no progress, so it fails like an error.
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

bool writeAll(int fd, std::string_view bytes) {
    return writeEach(bytes, [fd](std::string_view rest) { return ::write(fd, rest.data(), rest.size()); });
}

bool sendAll(int fd, std::string_view bytes) {
    return writeEach(
        bytes, [fd](std::string_view rest) { return ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL); });
}

} // namespace platform
