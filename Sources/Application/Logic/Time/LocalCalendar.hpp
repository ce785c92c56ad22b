#pragma once

#include "Logic/Time/Instant.hpp"

#include <optional>
#include <string>

namespace app::calendar {

// Calendar arithmetic in the system time zone (TZ), as the service names its
// day files: a day runs from local midnight to local midnight, so it lasts 23
// or 25 hours across a change to or from summer time. Nothing here fails: a
// moment the calendar cannot handle gives no value.

std::optional<Instant> startOfDay(Instant moment);

// The moment moved by whole calendar days, keeping its wall-clock time.
std::optional<Instant> addDays(Instant moment, int days);

// How many calendar days the span [from, to) reaches into: the day chart
// (midnight to midnight) is 1, a week chart from the start of the day six days
// ago to now is 7 at any hour; a span ending where it starts, none.
std::optional<int> daysSpanned(Instant from, Instant to);

// The day's file name stem, "2026-03-14".
std::optional<std::string> dayName(Instant moment);

// The first moment at or after `dayStart` whose wall clock reads hour:00:00 on
// that day; the next existing time when the hour is skipped, the first when
// it occurs twice.
std::optional<Instant> hourOnDay(Instant dayStart, int hour);

} // namespace app::calendar
