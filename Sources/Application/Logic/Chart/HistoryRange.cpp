/*
 * Converts chart ranges to and from their stored names, and works out each range's start, end and
 * bucket count from the local calendar.
 */
#include "Logic/Chart/HistoryRange.hpp"

#include "Logic/Time/LocalCalendar.hpp"

#include <array>
#include <utility>

namespace app {
namespace {

constexpr std::array<std::pair<HistoryRange, std::string_view>, 3> names{{
    {HistoryRange::day, "day"},
    {HistoryRange::week, "week"},
    {HistoryRange::month, "month"},
}};

constexpr int dayBuckets = 1440; // one a minute
constexpr int longBuckets = 240;

} // namespace

std::string_view name(HistoryRange range) {
    for (const auto& [value, text] : names)
        if (value == range) return text;
    // A value not in the table reads as "day".
    return "day";
}

std::optional<HistoryRange> historyRange(std::string_view text) {
    for (const auto& [value, known] : names)
        if (known == text) return value;
    return std::nullopt;
}

RangeSpan rangeSpan(HistoryRange range, Instant now) {
    const auto dayStart = calendar::startOfDay(now);
    if (range == HistoryRange::day) {
        // The day runs from midnight to the next midnight. Without a start of day both ends become
        // now, which leaves build an empty span.
        const auto tomorrow = dayStart ? calendar::addDays(*dayStart, 1) : std::nullopt;
        return {dayStart.value_or(now), tomorrow.value_or(now), dayBuckets};
    }
    // Week and month start 6 or 29 days before today's midnight, so together with today they cover
    // 7 or 30 calendar days, and they end now.
    const int back = range == HistoryRange::week ? -6 : -29;
    const auto from = dayStart ? calendar::addDays(*dayStart, back) : std::nullopt;
    return {from.value_or(now), now, longBuckets};
}

} // namespace app
