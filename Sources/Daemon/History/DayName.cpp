/*
 * Converts between wall-clock times and local-day names. dayName formats a time's local date.
 * dayStart parses such a name back to that day's local midnight and refuses malformed or
 * nonexistent dates, so only real day names round-trip.
 */
#include "DayName.hpp"

#include <cctype>
#include <chrono>
#include <ctime>

namespace history {

std::string dayName(platform::clock::WallTime time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    char text[32] = "";
    // When localtime_r fails, nothing is formatted and the empty buffer is returned.
    if (::localtime_r(&seconds, &local)) std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::optional<platform::clock::WallTime> dayStart(std::string_view name) {
    // Exactly four, two and two digits; a date that does not exist (2026-02-30) is no date.
    if (name.size() != 10 || name[4] != '-' || name[7] != '-') return std::nullopt;
    int fields[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int f = 0; f < 3; ++f) {
        for (std::size_t i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
            fields[f] = fields[f] * 10 + (name[i] - '0');
        }
    }
    std::tm local{};
    local.tm_year = fields[0] - 1900;
    local.tm_mon = fields[1] - 1;
    local.tm_mday = fields[2];
    // A tm_isdst of -1 lets mktime work out daylight saving itself, so midnight is right on either
    // side of a change.
    local.tm_isdst = -1;
    const std::time_t midnight = std::mktime(&local);
    // mktime normalizes out-of-range fields: 2026-02-30 comes back as March 2, so the fields no
    // longer match those parsed and the name is refused.
    if (midnight == -1 || local.tm_year != fields[0] - 1900 || local.tm_mon != fields[1] - 1 ||
        local.tm_mday != fields[2])
        return std::nullopt;
    return std::chrono::system_clock::from_time_t(midnight);
}

} // namespace history
