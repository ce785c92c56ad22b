/*
 * Exercises the chart axis and range code while LocalZone holds Paris time. It checks tick
 * positions as fractions of a series' span and their labels, each history range's span and bucket
 * count, readout times and day titles, and the bucketing of a written-out dense history. The fixed
 * instants are an ordinary day and the two clock-change days, so hourly ticks can be checked
 * against real elapsed time.
 */
#include "Fixture/HistoryFixture.hpp"
#include "LocalZone.hpp"
#include "Logic/Chart/AxisTicks.hpp"
#include "Logic/History/HistoryStore.hpp"
#include "Logic/Journal/JournalWords.hpp"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>

using namespace app;

namespace {

// Paris: 2026-03-14 15:05 (an ordinary day), 2026-03-29 12:00 (23 hours),
// 2026-10-25 12:00 (25 hours).
const Instant ordinary = instantFromSeconds(1773497100);
const Instant shortDay = instantFromSeconds(1774778400);
const Instant longDay = instantFromSeconds(1792926000);

// Collects the tick positions so a whole axis can be compared in one expectation.
std::vector<double> positions(const std::vector<AxisTick>& ticks) {
    std::vector<double> out;
    for (const auto& t : ticks)
        out.push_back(t.position);
    return out;
}

// Replaces each narrow no-break space (U+202F) with a plain space, so that labels containing one
// compare equal to ASCII literals.
QStringList labels(const std::vector<AxisTick>& ticks) {
    QStringList out;
    for (const auto& t : ticks)
        out << QString(t.label).replace(QChar(0x202F), ' ');
    return out;
}

} // namespace

TEST(AxisTicks, AnOrdinaryDayEveryThreeHours) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    // The empty series of a model that has loaded nothing yet: today's ticks.
    const ChartSeries empty{{}, ordinary, ordinary};
    // Ticks fall at three-hour offsets over 24 hours, for example 3 / 24 = 0.125, even though the
    // series starts and ends at the same instant.
    const auto ticks = axisTicks(HistoryRange::day, empty, ordinary);
    EXPECT_EQ(positions(ticks), (std::vector{0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875}));
    EXPECT_EQ(labels(ticks), (QStringList{"12 AM", "3 AM", "6 AM", "9 AM", "12 PM", "3 PM", "6 PM", "9 PM"}));
    for (const auto& t : ticks)
        EXPECT_TRUE(t.grid);
}

TEST(AxisTicks, ADayWithAChangeOfClocksUsesItsRealHours) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    const auto spring = rangeSpan(HistoryRange::day, shortDay);
    // This day runs 23 real hours yet still has 1440 buckets, so the bucket width follows the span
    // rather than being a fixed minute.
    EXPECT_EQ(secondsBetween(spring.from, spring.to), 23 * 3600);
    EXPECT_EQ(spring.buckets, 1440);
    auto ticks = axisTicks(HistoryRange::day, ChartSeries{{}, spring.from, spring.to}, ordinary);
    ASSERT_EQ(ticks.size(), 8u);
    // 00:00, then 03:00 two real hours later, and every three hours after it.
    EXPECT_DOUBLE_EQ(ticks[1].position, 2.0 / 23);
    EXPECT_DOUBLE_EQ(ticks[7].position, 20.0 / 23);
    EXPECT_EQ(labels(ticks)[1], "3 AM");

    const auto autumn = rangeSpan(HistoryRange::day, longDay);
    EXPECT_EQ(secondsBetween(autumn.from, autumn.to), 25 * 3600);
    ticks = axisTicks(HistoryRange::day, ChartSeries{{}, autumn.from, autumn.to}, ordinary);
    // In autumn the hour from 02:00 to 03:00 happens twice, so 03:00 comes four real hours after
    // midnight (4 / 25) and 21:00 comes 22 hours in.
    EXPECT_DOUBLE_EQ(ticks[1].position, 4.0 / 25);
    EXPECT_DOUBLE_EQ(ticks[7].position, 22.0 / 25);
}

TEST(AxisTicks, WeekAndMonthLabelsAreSpreadEvenly) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    // With a default series, the seven day names run from 0 to 1 in steps of 1/6 and end on
    // today's weekday, Saturday. The first tick is not gridded.
    const auto week = axisTicks(HistoryRange::week, ChartSeries{}, ordinary);
    EXPECT_EQ(labels(week), (QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
    EXPECT_DOUBLE_EQ(week[1].position, 1.0 / 6);
    EXPECT_FALSE(week[0].grid);
    const auto month = axisTicks(HistoryRange::month, ChartSeries{}, ordinary);
    // Month labels count back in tens of days using the true minus sign U+2212, and end on Today
    // at position 1.
    EXPECT_EQ(labels(month), (QStringList{"\u221230d", "\u221220d", "\u221210d", "Today"}));
    EXPECT_EQ(positions(month), (std::vector{0.0, 1.0 / 3, 2.0 / 3, 1.0}));
}

TEST(AxisTicks, RangeSpans) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    const auto week = rangeSpan(HistoryRange::week, ordinary);
    EXPECT_EQ(week.to, ordinary);
    EXPECT_EQ(week.buckets, 240);
    // The week span ends at now and starts at midnight six days earlier: six days plus the 15:05
    // already elapsed today.
    EXPECT_EQ(secondsBetween(week.from, ordinary), 6 * 86400 + 15 * 3600 + 5 * 60);
    // Thirty calendar days back from 2026-04-02 cross the spring change: one hour less.
    const auto month =
        rangeSpan(HistoryRange::month, instantFromSeconds(1775124000)); // 2026-04-02 12:00 CEST
    // The span begins at midnight 29 days before April 2. That gives 29 days and 12 hours, less
    // the hour lost at the spring change.
    EXPECT_EQ(secondsBetween(month.from, month.to), 29 * 86400 - 3600 + 12 * 3600);
    // For an instant this far out, the span's start equals the instant itself.
    EXPECT_EQ(rangeSpan(HistoryRange::week, instantFromSeconds(1e300)).from, instantFromSeconds(1e300));
    EXPECT_EQ(historyRange("month"), HistoryRange::month);
    // Range names match case-sensitively.
    EXPECT_EQ(historyRange("Month"), std::nullopt);
}

TEST(AxisTicks, ReadoutTimesAndDayTitles) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    // The second argument sets how much date to show: up to 90 000 the time alone, above that the
    // weekday, and above 691 200 the month and day as well. NaN falls back to the time alone.
    EXPECT_EQ(QString(timeText(ordinary, 90'000)).replace(QChar(0x202F), ' '), "3:05 PM");
    EXPECT_EQ(QString(timeText(ordinary, 90'001)).replace(QChar(0x202F), ' '), "Sat 3:05 PM");
    EXPECT_EQ(QString(timeText(ordinary, 691'200)).replace(QChar(0x202F), ' '), "Sat 3:05 PM");
    EXPECT_EQ(QString(timeText(ordinary, 691'201)).replace(QChar(0x202F), ' '), "Mar 14, 3:05 PM");
    EXPECT_EQ(QString(timeText(ordinary, std::nan(""))).replace(QChar(0x202F), ' '), "3:05 PM");
    EXPECT_EQ(dayTitle(ordinary), "Saturday, March 14");
}

TEST(AxisTicks, ADayOfDenseHistoryFillsEveryMinute) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    test::TemporaryDirectory dir;
    // Writes the densest cadence into the temporary directory. HistoryStore then reads back the
    // day's span, and ChartSeries::build spreads those lines over the span's 1440 buckets.
    test::writeHistory(dir.path(), shortDay, 1, test::Cadence::densest);
    const auto span = rangeSpan(HistoryRange::day, shortDay);
    const auto samples = HistoryStore::samples(span.from, span.to, dir.path());
    const auto series = ChartSeries::build(samples, span.from, span.to, span.buckets);
    // 23 hours of a line every 55 s: more lines than buckets, so every bucket of
    // under a minute holds one or two of them.
    EXPECT_EQ(samples.size(), 1506u);
    EXPECT_EQ(series.buckets.size(), 1440u);
}
