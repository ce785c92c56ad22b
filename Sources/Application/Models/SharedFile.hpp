#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// Reading the charge service's shared files (config.json, status.json). They
// are small; anything that is not a small regular file at the name itself (a
// link, a pipe, a device, a runaway file) is treated as unreadable, so a read
// on the GUI thread never blocks or balloons.
namespace app {

inline constexpr std::size_t sharedFileLimit = 1 << 20; // bytes; the service writes a few hundred

// The bytes of the file at the Mac path `macPath`; nothing when unreadable.
std::optional<std::string> readSharedFile(const std::string& macPath, std::size_t limit = sharedFileLimit);

// The file parsed as JSON when its top level is an object; nothing otherwise.
std::optional<nlohmann::json> readJsonObject(const std::string& macPath);

} // namespace app
