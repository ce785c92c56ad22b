#pragma once

#include "Clock.hpp"

#include <optional>
#include <string_view>

// A preferences domain of the current user on any host, as macOS keeps them:
// values set here are seen by others once the domain is synchronised.
namespace platform::prefs {

// Nothing when the key is missing or holds another type.
std::optional<long long> integer(std::string_view domain, std::string_view key);
std::optional<clock::WallTime> date(std::string_view domain, std::string_view key);

// False when the simulated Mac did not take it.
bool setInteger(std::string_view domain, std::string_view key, long long value);
bool remove(std::string_view domain, std::string_view key);
// Writes the domain out; false when that failed.
bool synchronize(std::string_view domain);

} // namespace platform::prefs
