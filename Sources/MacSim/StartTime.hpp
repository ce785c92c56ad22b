#pragma once

#include "Platform/Clock.hpp"

#include <optional>
#include <string_view>

namespace macsim {

// The moment `macsim serve --start` sets the Mac's clock to, so that a test
// chooses its date and hour: ISO 8601 "2026-03-14T15:00" or with seconds,
// read in the local time zone (TZ), or in UTC with a trailing "Z" or at an
// offset such as "+09:00". A wall time the local zone skips (a change to
// summer time), a field out of range or anything else gives no value.
std::optional<platform::clock::WallTime> startTime(std::string_view text);

} // namespace macsim
