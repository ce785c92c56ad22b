#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

// What every target shares: the bytes as text, and the way the readers turn a
// file's text into JSON (never throwing; anything unparsable is discarded).
namespace fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline nlohmann::json parsed(std::string_view text) { return nlohmann::json::parse(text, nullptr, false); }

// A property that must hold for every input; a failure aborts, which the
// fuzzer reports as a crash with the input that caused it.
inline void require(bool holds) {
    if (!holds) __builtin_trap();
}

} // namespace fuzz
