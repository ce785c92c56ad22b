#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

// Lenient readings of numbers from the service's JSON files: the files are
// written by another program and may be torn, old or edited by hand.
namespace app {

// A JSON number truncated toward zero; nothing for another type, a value that
// is not finite, or one whose truncation does not fit the integer type.
std::optional<int64_t> truncatedInteger(const nlohmann::json& value);
std::optional<int> truncatedInt(const nlohmann::json& value);

// A JSON number as a double; nothing for another type.
std::optional<double> number(const nlohmann::json& value);

// The member `key` of an object, or null when it is missing (or `object` is
// not an object), so readers can ask about the type alone.
const nlohmann::json& member(const nlohmann::json& object, const char* key);

} // namespace app
