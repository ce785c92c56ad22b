#include "UtcStamp.hpp"

#include <cmath>
#include <ctime>

namespace platform {

std::string utcStamp(double secondsSince1970, const char* format) {
    // Beyond ±1e15 s gmtime fails anyway; the bound keeps the conversion defined.
    constexpr double limit = 1e15;
    bool shown = std::isfinite(secondsSince1970) && std::fabs(secondsSince1970) < limit;
    std::time_t seconds = shown ? static_cast<std::time_t>(std::floor(secondsSince1970)) : 0;
    std::tm utc{};
    if (!::gmtime_r(&seconds, &utc)) {
        seconds = 0;
        ::gmtime_r(&seconds, &utc);
    }
    char text[64];
    std::size_t length = std::strftime(text, sizeof text, format, &utc);
    return std::string(text, length);
}

} // namespace platform
