/*
 * Writes text whole to standard output or standard error, looping over partial writes and retrying
 * on EINTR. fatal adds a marker in front and a newline after.
 */
#include "ToolOutput.hpp"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace {

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(fd, text.data(), text.size());
        // Any error other than EINTR stops the write and returns false.
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

bool writeOut(std::string_view text) {
    return writeAll(STDOUT_FILENO, text);
}
bool writeErr(std::string_view text) {
    return writeAll(STDERR_FILENO, text);
}

void fatal(std::string_view text) {
    writeErr("\u26D4\uFE0F " + std::string(text) + "\n");
}
