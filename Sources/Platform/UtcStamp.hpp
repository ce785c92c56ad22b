#pragma once

#include <string>

namespace platform {

// Seconds since 1970 as UTC text in a strftime `format`; the whole second
// below. A time that cannot be shown (not finite, out of range) shows as 1970.
std::string utcStamp(double secondsSince1970, const char* format);

} // namespace platform
