#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// What an open regular file holds, at most `limit` + 1 bytes, so that the
// caller sees a file above its limit without reading it whole. Nothing for
// anything else (a pipe or a device put at the path is never waited on) and
// on any error.
std::optional<std::string> readRegular(int fd, std::size_t limit);

// The whole content of a regular file, opened without blocking.
std::optional<std::string> readRegularFile(const std::string& path);

} // namespace platform
