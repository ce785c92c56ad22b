#pragma once

#include "SMC.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The controller connection of the process: 0 until the service opens it.
inline smc::Connection gConn = 0;

// A key's value (at most 32 bytes) on `gConn`; nothing on any failure. A key
// that exists with size 0 reads as empty, which callers treat as unreadable.
std::optional<std::vector<uint8_t>> readKey(std::string_view name);
// True when the controller took the whole value.
bool writeKey(std::string_view name, const std::vector<uint8_t>& bytes);
