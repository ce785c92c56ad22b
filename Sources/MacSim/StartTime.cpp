/*
 * Parses an ISO 8601 date and time by hand into a wall time, reading each field at a fixed width.
 * number reads the digits, skip takes one separator and daysIn bounds the day of the month. What
 * follows the minutes or seconds picks the zone: nothing means local time through mktime, Z means
 * UTC through timegm, and a signed hh:mm offset is taken off the UTC reading. Any field out of
 * range, or any text left over, gives no value.
 */
#include "StartTime.hpp"

#include "Constants.hpp"

#include <charconv>
#include <ctime>

namespace macsim {

namespace {

// Reads exactly `digits` digits at `at`, moving past them.
std::optional<int> number(std::string_view text, std::size_t& at, std::size_t digits) {
    // Too few characters left means no number; nothing past the end is ever read.
    if (at + digits > text.size()) return std::nullopt;
    for (std::size_t i = at; i < at + digits; ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    int value = 0;
    // All the characters are already known to be digits, so from_chars cannot fail here, and four
    // digits cannot overflow an int.
    std::from_chars(text.data() + at, text.data() + at + digits, value);
    at += digits;
    return value;
}

bool skip(std::string_view text, std::size_t& at, char expected) {
    if (at >= text.size() || text[at] != expected) return false;
    ++at;
    return true;
}

int daysIn(int year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month is already known to be 1 to 12, because the check in startTime tests the range before
    // it calls this. February has 29 days in 2024 and 2000, but only 28 in 1900.
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

std::optional<platform::clock::WallTime> startTime(std::string_view text) {
    std::size_t at = 0;
    const auto year = number(text, at, 4);
    if (!year || !skip(text, at, '-')) return std::nullopt;
    const auto month = number(text, at, 2);
    if (!month || !skip(text, at, '-')) return std::nullopt;
    const auto day = number(text, at, 2);
    if (!day || !skip(text, at, 'T')) return std::nullopt;
    const auto hour = number(text, at, 2);
    if (!hour || !skip(text, at, ':')) return std::nullopt;
    const auto minute = number(text, at, 2);
    if (!minute) return std::nullopt;
    // Seconds are optional and count as zero. After a second colon, two digits must follow, or
    // second turns empty and the text is refused.
    std::optional<int> second = 0;
    if (skip(text, at, ':')) second = number(text, at, 2);
    // Years before 1970 are refused here; the check on negative seconds below catches an offset
    // that would reach back past 1970.
    if (!second || *year < 1970 || *month < 1 || *month > 12 || *day < 1 || *day > daysIn(*year, *month) ||
        *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;

    std::tm fields{};
    fields.tm_year = *year - 1900;
    fields.tm_mon = *month - 1;
    fields.tm_mday = *day;
    fields.tm_hour = *hour;
    fields.tm_min = *minute;
    fields.tm_sec = *second;
    std::time_t seconds = 0;
    // Nothing after the time: the local zone (TZ) reads it.
    if (at == text.size()) {
        fields.tm_isdst = -1; // the zone says whether summer time applies
        // mktime rewrites its fields in place, so the asked values are kept for the comparison.
        std::tm asked = fields;
        seconds = std::mktime(&fields);
        // mktime moves a skipped wall time on by the change: that is not the time asked.
        if (seconds == -1 || fields.tm_hour != asked.tm_hour || fields.tm_min != asked.tm_min)
            return std::nullopt;
    } else if (skip(text, at, 'Z') && at == text.size()) {
        // timegm reads the fields as UTC, whatever TZ says.
        seconds = ::timegm(&fields);
    } else {
        // A missing character reads as '\0' and fails the sign check below.
        const char sign = at < text.size() ? text[at++] : '\0';
        const auto offsetHours = number(text, at, 2);
        if ((sign != '+' && sign != '-') || !offsetHours || !skip(text, at, ':')) return std::nullopt;
        const auto offsetMinutes = number(text, at, 2);
        if (!offsetMinutes || at != text.size() || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        const int offset = (*offsetHours * 60 + *offsetMinutes) * 60;
        // For example, 2026-03-14T15:00+09:00 is timegm's 15:00 less 32400 seconds, which is 06:00
        // UTC; a '-' offset adds instead.
        seconds = ::timegm(&fields) - (sign == '+' ? offset : -offset);
    }
    // The clock's anchor stays inside 64-bit nanoseconds (the year 2096).
    if (seconds < 0 || static_cast<double>(seconds) * 1e9 >= limits::anchorLimitNs) return std::nullopt;
    return platform::clock::WallTime(std::chrono::seconds(seconds));
}

} // namespace macsim
