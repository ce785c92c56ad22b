#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::hex {

std::string encode(std::span<const uint8_t> bytes);
// Nothing on an odd length or a character that is not a hex digit.
std::optional<std::vector<uint8_t>> decode(std::string_view text);

} // namespace platform::hex
