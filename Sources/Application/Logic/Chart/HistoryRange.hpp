#pragma once

#include "Logic/Time/Instant.hpp"

#include <optional>
#include <string_view>

namespace app {

// The span the history chart shows and the journal pages sum up.
enum class HistoryRange { day, week, month };

std::string_view name(HistoryRange range);
std::optional<HistoryRange> historyRange(std::string_view name);

// Where a range's chart runs and how finely: the samples are read from `from`
// to the present moment; the day's chart runs on to the start of tomorrow.
struct RangeSpan {
    Instant from;
    Instant to;
    int buckets = 0;
};

// Days are calendar days of the system time zone, so a day with a change of
// clocks spans 23 or 25 hours. A date the calendar cannot give falls back to now.
RangeSpan rangeSpan(HistoryRange range, Instant now);

} // namespace app
