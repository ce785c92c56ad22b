/*
 * Checks ChartSeries::build, which groups timed samples into a fixed number of equal slices of a
 * span and averages each occupied slice into a bucket, and nearest, which maps a pointer position
 * back to a bucket. Samples come from the shared at(minutes, percent, …) helper, counted from the
 * same start as from.
 */
#include "Logic/Chart/ChartSeries.hpp"
#include "Samples.hpp"

#include <cmath>
#include <gtest/gtest.h>

using namespace app;
using app::test::at;
using W = ChargeWord;

namespace {
// A 24-hour span starting where `at(0, …)` lies.
const Instant from = at(0, 0).date;
const Instant to = at(1440, 0).date;
// One slice of the 1440 used throughout, a minute of the day, as a fraction of the span.
constexpr double minute = 1.0 / 1440;
} // namespace

TEST(ChartSeries, NothingToDrawWithoutSamplesOrSpan) {
    // No samples, a reversed or empty span, or zero slices each give no buckets, yet the series
    // still keeps the span it was given.
    EXPECT_TRUE(ChartSeries::build({}, from, to, 1440).buckets.empty());
    EXPECT_TRUE(ChartSeries::build({at(10, 50)}, to, from, 1440).buckets.empty());
    EXPECT_TRUE(ChartSeries::build({at(10, 50)}, from, from, 1440).buckets.empty());
    EXPECT_TRUE(ChartSeries::build({at(10, 50)}, from, to, 0).buckets.empty());
    const auto series = ChartSeries::build({}, from, to, 1440);
    EXPECT_EQ(series.start, from);
    EXPECT_EQ(series.end, to);
}

TEST(ChartSeries, SamplesFallIntoTheirSlice) {
    // The samples one second before from and one second after to fall outside and are dropped.
    // Empty slices make no bucket, so the seven samples here give three buckets.
    const auto series = ChartSeries::build(
        {at(-1.0 / 60, 10), at(0, 20), at(10.0 / 60, 80, W::allow, false, 35.5),
         at(50.0 / 60, 81, W::allow, true), at(60, 55), at(1440, 30), at(1440 + 1.0 / 60, 40)},
        from, to, 1440);
    ASSERT_EQ(series.buckets.size(), 3u);
    // The sample at `from` and the two seconds later share the first minute.
    EXPECT_DOUBLE_EQ(series.buckets[0].pct, (20 + 80 + 81) / 3.0);
    // A bucket's position is the mean of its samples' own positions, not the start of its slice:
    // 10 s is 10/86 400 of the span.
    EXPECT_DOUBLE_EQ(series.buckets[0].position, (0 + 10.0 / 86400 + 50.0 / 86400) / 3);
    EXPECT_EQ(series.buckets[0].temp, 35.5);
    EXPECT_FALSE(series.buckets[0].plugged);
    EXPECT_DOUBLE_EQ(series.buckets[1].position, 60 * minute);
    // A sample exactly at `to` lands in the last bucket.
    EXPECT_DOUBLE_EQ(series.buckets[2].position, 1.0);
    EXPECT_EQ(series.buckets[2].pct, 30);
}

TEST(ChartSeries, ABucketTakesItsHighestTemperatureAndItsMajorityAdapter) {
    // Temperature is the highest of the samples that have one. A bucket counts as plugged when at
    // least half its samples are: one of three is not enough, one of two is.
    const auto hot = ChartSeries::build(
        {at(1, 50, W::allow, true, 35.5), at(1.2, 50, W::allow, false), at(1.4, 50, W::allow, false, 36.0)},
        from, to, 1440);
    ASSERT_EQ(hot.buckets.size(), 1u);
    EXPECT_EQ(hot.buckets[0].temp, 36.0);
    EXPECT_FALSE(hot.buckets[0].plugged);
    const auto half = ChartSeries::build({at(1, 50, W::allow, true), at(1.5, 50)}, from, to, 1440);
    EXPECT_TRUE(half.buckets[0].plugged);
    EXPECT_FALSE(half.buckets[0].temp);
}

TEST(ChartSeries, NearestFindsTheBucketUnderThePointer) {
    // Buckets at 06:00 and 12:00: positions 0.25 and 0.5, exact in binary.
    const auto series = ChartSeries::build({at(360, 50), at(720, 60)}, from, to, 1440);
    struct Case {
        double position;
        std::optional<double> bucket;
    };
    // Between the two buckets the nearer one wins however far it is, and the exact midpoint 0.375
    // goes to the earlier one. Before the first bucket or after the last, a pointer 5 or 9 minutes
    // out finds it, but 11 or 15 minutes out does not. NaN matches nothing.
    const Case cases[] = {
        {0.25 - 5 * minute, 0.25},
        {0.25 - 15 * minute, std::nullopt},
        {0.375, 0.25},
        {0.375 + 1e-9, 0.5},
        {0.5 + 9 * minute, 0.5},
        {0.5 + 11 * minute, std::nullopt},
        {std::nan(""), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = series.nearest(c.position);
        EXPECT_EQ(found ? std::optional(found->position) : std::nullopt, c.bucket) << c.position / minute;
    }
    EXPECT_FALSE(ChartSeries::build({}, from, to, 1440).nearest(0.5));
    const auto single = ChartSeries::build({at(600, 50)}, from, to, 1440);
    // A lone bucket is still found nine minutes off.
    EXPECT_TRUE(single.nearest(600 * minute + 9 * minute));
}
