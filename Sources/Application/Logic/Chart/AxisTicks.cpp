/*
 * Makes the labelled ticks for the history chart's horizontal axis, and the time text for a
 * readout. axisTicks picks by range. A day gets clock times every three hours, placed by their
 * real share of the day. A week gets seven weekday names and a month four fixed markers, both
 * spaced evenly by spread.
 */
#include "Logic/Chart/AxisTicks.hpp"

#include "Logic/Format/Fmt.hpp"
#include "Logic/Time/LocalCalendar.hpp"

#include <QCoreApplication>
#include <unicode/brkiter.h>

namespace app {
namespace {

// A series this long is a day, a short or long one included.
constexpr double shortestDaySeconds = 79'200, longestDaySeconds = 93'600;
constexpr double weekReadoutSeconds = 90'000, monthReadoutSeconds = 691'200;

// Positions run evenly from 0 to 1: four labels sit at 0, 1/3, 2/3 and 1, and a single label sits
// at 0.
std::vector<AxisTick> spread(const QStringList& labels) {
    std::vector<AxisTick> ticks;
    const auto n = labels.size();
    for (qsizetype i = 0; i < n; ++i)
        ticks.push_back({n == 1 ? 0.0 : double(i) / double(n - 1), labels[i], false});
    return ticks;
}

bool digitsOnly(const QString& text) {
    for (const QChar c : text)
        if (!c.isNumber()) return false;
    return true;
}

// Every word's first letter upper case, the others lower case.
QString capitalizedWords(const QString& text) {
    auto words = icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
    // With a null break iterator, ICU title-cases along the locale's word boundaries.
    words.toTitle(nullptr, Fmt::locale());
    return Fmt::fromIcu(words);
}

std::vector<AxisTick> dayTicks(const ChartSeries& series, Instant now) {
    const double span = secondsBetween(series.start, series.end);
    // A series spanning 22 to 26 hours, which includes 23- and 25-hour days, is taken as one day
    // from its own start. Otherwise the axis shows today.
    const auto dayStart = span >= shortestDaySeconds && span <= longestDaySeconds
                              ? std::optional(series.start)
                              : calendar::startOfDay(now);
    if (!dayStart) return {};
    const auto dayEnd = calendar::addDays(*dayStart, 1);
    if (!dayEnd) return {};
    const double length = secondsBetween(*dayStart, *dayEnd);
    std::vector<AxisTick> ticks;
    // Eight ticks, from hour 0 to hour 21; an hour the calendar cannot place on that day is
    // skipped. Positions divide by the day's real length, so the ticks shift on a 25-hour day.
    for (int hour = 0; hour < 24; hour += 3) {
        const auto moment = calendar::hourOnDay(*dayStart, hour);
        if (!moment) continue;
        QString label = Fmt::dateFromSkeleton(*moment, "j");
        // When the locale's hour alone is bare digits, as on a 24-hour clock, minutes are added so
        // the label reads as a time.
        if (digitsOnly(label)) label = Fmt::dateFromSkeleton(*moment, "jm");
        ticks.push_back({secondsBetween(*dayStart, *moment) / length, label, true});
    }
    return ticks;
}

std::vector<AxisTick> weekTicks(Instant now) {
    QStringList labels;
    // Six days ago through today. A day the calendar cannot produce is left out, and spread spaces
    // the remaining ones.
    for (int offset = -6; offset <= 0; ++offset)
        if (const auto day = calendar::addDays(now, offset))
            labels << capitalizedWords(Fmt::dateFromPattern(*day, "EEE"));
    return spread(labels);
}

std::vector<AxisTick> monthTicks() {
    QStringList labels;
    for (int days : {30, 20, 10})
        labels << QCoreApplication::translate("AxisTicks", "\u2212%1d").arg(days);
    labels << QCoreApplication::translate("AxisTicks", "Today");
    return spread(labels);
}

} // namespace

std::vector<AxisTick> axisTicks(HistoryRange range, const ChartSeries& series, Instant now) {
    switch (range) {
    case HistoryRange::day:
        return dayTicks(series, now);
    case HistoryRange::week:
        return weekTicks(now);
    case HistoryRange::month:
        return monthTicks();
    }
    return {};
}

QString timeText(Instant moment, double spanSeconds) {
    // Above 691,200 s (8 days) the text carries day and month, above 90,000 s (25 hours) the
    // weekday, and otherwise only the time.
    const char* skeleton = spanSeconds > monthReadoutSeconds  ? "dMMMjm"
                           : spanSeconds > weekReadoutSeconds ? "EEEjm"
                                                              : "jm";
    return Fmt::dateFromSkeleton(moment, skeleton);
}

} // namespace app
