#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// The service's JSON files, by their paths on the Mac (resolved under the
// system root).

// The service's own files are a few KiB at most; a far larger one is not read
// (parsing it would hold the loop).
inline constexpr std::size_t jsonReadLimit = 1024 * 1024;

// Nothing when the file is missing, not a regular file, unreadable, not JSON
// or not an object; `tooLarge` when it held more than the limit.
struct JsonRead {
    std::optional<nlohmann::json> object;
    bool tooLarge = false;
};

// The file's top-level object, opened without following a link (at the file
// or its directory) and read only when it holds at most `limit` bytes.
JsonRead readJsonFile(std::string_view macPath, std::size_t limit);
std::optional<nlohmann::json> readJsonObject(std::string_view macPath);

// Compact with sorted keys, by temporary file and rename, so that a reader
// never sees a torn file. False when the write failed.
bool writeJsonObject(std::string_view macPath, const nlohmann::json& object);
