/*
 * Writes text whole to standard output or error through platform::writeAll; fatal adds a stop-sign
 * prefix and a line feed.
 */
#include "ToolOutput.hpp"

#include "Platform/WriteAll.hpp"

#include <string>
#include <unistd.h>

bool writeOut(std::string_view text) {
    return platform::writeAll(STDOUT_FILENO, text);
}
bool writeErr(std::string_view text) {
    return platform::writeAll(STDERR_FILENO, text);
}

void fatal(std::string_view text) {
    writeErr("\u26D4\uFE0F " + std::string(text) + "\n");
}
