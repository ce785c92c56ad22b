#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// The service's JSON files, by their paths on the Mac (resolved under the
// system root).

// The file's top-level object; nothing when the file is missing, not a regular
// file, unreadable, not JSON or not an object.
std::optional<nlohmann::json> readJsonObject(std::string_view macPath);

// Compact with sorted keys, by temporary file and rename, so that a reader
// never sees a torn file. False when the write failed.
bool writeJsonObject(std::string_view macPath, const nlohmann::json& object);
