#pragma once

#include <optional>
#include <string>

namespace platform {

// The whole content of a regular file. Nothing for anything else (a pipe or a
// device put at the path is never waited on) and on any error.
std::optional<std::string> readRegularFile(const std::string& path);

} // namespace platform
