#include "Logic/Time/LocalCalendar.hpp"

#include "Logic/Time/DefaultZone.hpp"

#include <cmath>
#include <cstdio>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

namespace app::calendar {
namespace {

// Far beyond any recorded moment, well inside what the calendar handles.
constexpr double furthestSeconds = 1e11;

// One calendar per thread, made once and set to each moment asked about: ICU
// calendars are not safe to share between the threads the history loads run
// on, and making one (its locale's week data) cost more than reading a day file.
icu::Calendar* calendarAt(Instant moment) {
    const double seconds = secondsSince1970(moment);
    if (!std::isfinite(seconds) || std::fabs(seconds) > furthestSeconds) return nullptr;
    thread_local const std::unique_ptr<icu::Calendar> cal = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> made(
            new icu::GregorianCalendar(icu::TimeZone::createDefault(), status));
        if (U_FAILURE(status)) return std::unique_ptr<icu::Calendar>();
        made->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
        made->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        return made;
    }();
    if (!cal) return nullptr;
    followDefaultZone(*cal);
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(seconds * 1000.0, status); // clears every field set before
    if (U_FAILURE(status)) return nullptr;
    return cal.get();
}

std::optional<Instant> timeOf(icu::Calendar& cal) {
    UErrorCode status = U_ZERO_ERROR;
    const UDate ms = cal.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return instantFromSeconds(ms / 1000.0);
}

void setClock(icu::Calendar& cal, int hour) {
    cal.set(UCAL_HOUR_OF_DAY, hour);
    cal.set(UCAL_MINUTE, 0);
    cal.set(UCAL_SECOND, 0);
    cal.set(UCAL_MILLISECOND, 0);
}

} // namespace

std::optional<Instant> startOfDay(Instant moment) {
    auto* cal = calendarAt(moment);
    if (!cal) return std::nullopt;
    setClock(*cal, 0);
    return timeOf(*cal);
}

std::optional<Instant> addDays(Instant moment, int days) {
    auto* cal = calendarAt(moment);
    if (!cal) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    cal->add(UCAL_DATE, days, status);
    if (U_FAILURE(status)) return std::nullopt;
    return timeOf(*cal);
}

std::optional<int> daysSpanned(Instant from, Instant to) {
    const double end = secondsSince1970(to);
    auto* cal = calendarAt(from);
    if (!cal || !std::isfinite(end) || std::fabs(end) > furthestSeconds) return std::nullopt;
    if (!(from < to)) return 0;
    setClock(*cal, 0);
    // Whole days from the first day's midnight; the calendar moves by them.
    UErrorCode status = U_ZERO_ERROR;
    const int whole = cal->fieldDifference(end * 1000.0, UCAL_DATE, status);
    const UDate reached = cal->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return reached < end * 1000.0 ? whole + 1 : whole;
}

std::optional<std::string> dayName(Instant moment) {
    auto* cal = calendarAt(moment);
    if (!cal) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const int year = cal->get(UCAL_EXTENDED_YEAR, status);
    const int month = cal->get(UCAL_MONTH, status) + 1;
    const int day = cal->get(UCAL_DATE, status);
    if (U_FAILURE(status) || year < 1 || year > 9999) return std::nullopt;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return std::string(text);
}

std::optional<Instant> hourOnDay(Instant dayStart, int hour) {
    auto* cal = calendarAt(dayStart);
    if (!cal || hour < 0 || hour > 23) return std::nullopt;
    setClock(*cal, hour);
    auto moment = timeOf(*cal);
    if (!moment || *moment < dayStart) return std::nullopt;
    return moment;
}

} // namespace app::calendar
