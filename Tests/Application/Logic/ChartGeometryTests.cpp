/*
 * Checks the drawing arithmetic of the charge chart: how percentages and temperatures become
 * heights, where plugged-in bands, lines, the latest dot and axis labels go, where the hover
 * readout box sits and what it says, the spoken summary of a span, and how straight runs of points
 * are thinned. Most tests build a ChartSeries over one local day through the helpers below and
 * compare the geometry functions' results with hand-computed values. The numbers in the cases are
 * the contract that any change to the geometry must keep.
 */
#include "LocalZone.hpp"
#include "Logic/Chart/ChartGeometry.hpp"
#include "Logic/Chart/HistoryRange.hpp"

#include <gtest/gtest.h>

using namespace app;
namespace geometry = app::ChartGeometry;

namespace {

// 2026-03-14 from midnight to midnight in Paris, the zone the tests of dates set.
const Instant start = instantFromSeconds(1773442800);
// A flat 86 400 s lands on the next midnight only because this day has no clock change; the
// calendar-day test further down builds its spans with rangeSpan instead.
const Instant dayLater = instantFromSeconds(1773442800 + 86'400);

// The argument order differs from the aggregate's field order (position, pct, temp, plugged), so
// most cases give only a position and a percent, and temp stays empty unless given.
ChartSeries::Bucket bucket(double position, double pct, bool plugged = false,
                           std::optional<double> temp = std::nullopt) {
    return {position, pct, temp, plugged};
}

// Every series here spans the same day, so positions 0 and 1 are its two midnights and x is
// position times plot width.
ChartSeries day(std::vector<ChartSeries::Bucket> buckets) {
    return {std::move(buckets), start, dayLater};
}

} // namespace

TEST(ChartGeometry, ValuesMapOntoThePlotInsideTheirInsets) {
    struct Case {
        double value;
        double percentY;     // on a 210 pt plot
        double temperatureY; // the same value read as °C
    };
    // The cases bear out a 4 pt inset at top and bottom, leaving 202 pt: percent y = 4 + (1 −
    // v/100)·202, so 80 gives 4 + 0.2·202 = 44.4. Temperature spreads 20 °C to 50 °C over the same
    // height and clamps outside it: 35 °C is half way at 105, 55 °C stays at the top (4) and 15 °C
    // at the bottom (206).
    const Case cases[] = {
        {100, 4, 4},      {80, 44.4, 4}, {50, 105, 4},     {0, 206, 206},
        {35, 135.3, 105}, {55, 94.9, 4}, {15, 175.7, 206},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(geometry::percentY(c.value, 210), c.percentY, 1e-9) << c.value;
        EXPECT_NEAR(geometry::temperatureY(c.value, 210), c.temperatureY, 1e-9) << c.value;
    }
}

TEST(ChartGeometry, PluggedRunsReachTheFirstBucketOffTheAdapter) {
    struct Case {
        const char* name;
        std::vector<ChartSeries::Bucket> buckets;
        std::vector<geometry::Run> runs;
    };
    // A run starts at a plugged bucket and ends at the next unplugged one, so the band covers the
    // gap until unplugging was seen: 0.1 plugged then 0.3 unplugged gives {0.1, 0.3}. A run still
    // open at the end stops at the last bucket, 0.9.
    const Case cases[] = {
        {"never plugged", {bucket(0.1, 50), bucket(0.2, 50)}, {}},
        {"plugged throughout",
         {bucket(0.1, 50, true), bucket(0.5, 60, true), bucket(0.9, 70, true)},
         {{0.1, 0.9}}},
        {"plugged, unplugged, plugged",
         {bucket(0.1, 50, true), bucket(0.3, 50), bucket(0.4, 50), bucket(0.6, 50, true),
          bucket(0.8, 60, true)},
         {{0.1, 0.3}, {0.6, 0.8}}},
        {"one plugged bucket", {bucket(0.5, 50, true)}, {{0.5, 0.5}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(geometry::pluggedRuns(day(c.buckets)), c.runs) << c.name;
    EXPECT_TRUE(geometry::pluggedRuns(day({})).empty());
    // One bucket's band is still a visible point wide.
    EXPECT_EQ(geometry::bandWidth({0.5, 0.5}, 700), 1);
    // Any other run is its share of the row: 0.2 × 700 = 140 pt.
    EXPECT_EQ(geometry::bandWidth({0.1, 0.3}, 700), 0.2 * 700);
}

TEST(ChartGeometry, LinesNeedTwoBucketsAndTheLatestDotAnEarlyEnd) {
    EXPECT_FALSE(geometry::drawsLines(day({})));
    EXPECT_FALSE(geometry::drawsLines(day({bucket(0.5, 50)})));
    // A lone bucket draws neither lines nor the latest dot.
    EXPECT_FALSE(geometry::latestDot(day({bucket(0.5, 50)}), 700, 210));

    const auto running = geometry::latestDot(day({bucket(0.1, 50), bucket(0.99, 80)}), 700, 210);
    ASSERT_TRUE(running);
    // x is 0.99 × 700 = 693 and y is percentY(80, 210) = 44.4.
    EXPECT_NEAR(running->x, 693, 1e-9);
    EXPECT_NEAR(running->y, 44.4, 1e-9);
    // A last bucket at 0.995 or at the very end gives no dot, so the cut-off lies between 0.99 and
    // 0.995 of the span.
    EXPECT_FALSE(geometry::latestDot(day({bucket(0.1, 50), bucket(0.995, 80)}), 700, 210));
    EXPECT_FALSE(geometry::latestDot(day({bucket(0.1, 50), bucket(1, 80)}), 700, 210));
}

TEST(ChartGeometry, TheTemperatureLineBridgesBucketsWithoutOne) {
    // The middle bucket has no temperature: the charge line keeps all three points while the
    // temperature line joins the outer two directly.
    const auto series = day({bucket(0, 50, false, 30), bucket(0.5, 50), bucket(1, 50, false, 60)});
    EXPECT_EQ(geometry::chargePoints(series, 100, 210).size(), 3u);
    // 30 °C is 10 of the 30 degrees above the bottom of the scale; 60 °C is past the top, clamps
    // to 4, and sits at x = 1 × 100.
    const std::vector<geometry::Point> expected{{0, 4 + (1 - 10.0 / 30) * 202}, {100, 4}};
    const auto points = geometry::temperaturePoints(series, 100, 210);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].y, expected[0].y, 1e-9);
    EXPECT_EQ(points[1], expected[1]);
    // A series without any temperature gives no temperature line at all, not a flat one.
    EXPECT_TRUE(geometry::temperaturePoints(day({bucket(0, 50), bucket(1, 50)}), 100, 210).empty());
}

TEST(ChartGeometry, AxisLabelsAtTheEndsHugTheEdgesAndDrawNoGuide) {
    using geometry::Align;
    struct Case {
        double position;
        geometry::LabelPlace place; // on a 700 pt row
        bool guide;                 // for a tick that asks for one
    };
    // Labels at either end, or within 0.001 of it, are pinned 40 pt in from that edge and aligned
    // towards it: 0.999 gives 700 − 40 = 660, trailing. Inner labels centre on position × 700, as
    // 0.125 gives 87.5. Only inner ticks draw a guide, and then only when the tick asks for one.
    const Case cases[] = {
        {0, {40, Align::leading}, false},       {0.001, {40, Align::leading}, false},
        {0.125, {87.5, Align::centre}, true},   {0.5, {350, Align::centre}, true},
        {0.999, {660, Align::trailing}, false}, {1, {660, Align::trailing}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(geometry::axisLabel(c.position, 700), c.place) << c.position;
        EXPECT_EQ(geometry::drawsGuide({c.position, "x", true}), c.guide) << c.position;
        EXPECT_FALSE(geometry::drawsGuide({c.position, "x", false})) << c.position;
    }
}

TEST(ChartGeometry, TheReadoutBoxStaysInsideThePlotAwayFromItsPoint) {
    struct Case {
        const char* name;
        geometry::Point marker;
        double boxWidth;
        geometry::BoxPlace place; // on a 700 × 210 plot
    };
    // The box centres on the marker, x = 350 − 100/2 = 300, and is then clamped to [0, 700 −
    // width]: 10 gives −40 → 0, 695 gives 645 → 600, and a box wider than the plot ends at 0. y
    // grows downward, so a marker below the middle (150 > 105) puts the box at 18 near the top,
    // and any other marker puts it at 192, 18 from the bottom.
    const Case cases[] = {
        {"centred on the marker, low point: box at the top", {350, 150}, 100, {300, 18}},
        {"high point: box at the bottom", {350, 60}, 100, {300, 192}},
        {"exactly half way counts as high", {350, 105}, 100, {300, 192}},
        {"near the left edge", {10, 150}, 100, {0, 18}},
        {"near the right edge", {695, 150}, 100, {600, 18}},
        {"wider than the plot: flush left", {350, 150}, 800, {0, 18}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(geometry::readoutBox(c.marker, 700, 210, c.boxWidth), c.place) << c.name;
}

TEST(ChartGeometry, TheReadoutNamesTheNearestBucket) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    const auto series = day({bucket(0.25, 80.5, false, 33.46), bucket(0.5, 61.2)});
    // 0.25 × 800 = 200 falls exactly on the first bucket.
    const auto first = geometry::readout(series, 0.25 * 800, 800, 210);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->marker, (geometry::Point{200, geometry::percentY(80.5, 210)}));
    EXPECT_EQ(first->percent, "81%"); // halves away from zero
    EXPECT_EQ(first->temperature, "33.5 °C");
    // A quarter of a day after local midnight is 6 AM; the narrow no-break space the formatter may
    // put before AM is turned into a plain space so the check does not hinge on it.
    EXPECT_EQ(QString(first->time).replace(QChar(0x202F), ' '), QString("6:00 AM"));

    // 0.49 lies between the two buckets, 14.4 minutes from the second, and still finds it: between
    // buckets the nearer one is taken however far it is.
    const auto second = geometry::readout(series, 0.49 * 800, 800, 210);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->percent, "61%");
    // The second bucket has no temperature, so the readout's temperature is empty.
    EXPECT_FALSE(second->temperature);

    // Further than ten minutes from any point, or on a plot with no width: nothing.
    EXPECT_FALSE(geometry::readout(series, 0.9 * 800, 800, 210));
    EXPECT_FALSE(geometry::readout(series, 0, 0, 210));
    // A single bucket gives no readout even directly under the pointer.
    EXPECT_FALSE(geometry::readout(day({bucket(0.5, 50)}), 400, 800, 210));
}

TEST(ChartGeometry, TheSummaryGivesTheSpanTheChargeRangeAndTimeAtFull) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    // The range rounds each end, so 42.4 reads as 42%, and the second argument counts minutes at
    // full charge, so 95 reads as 1h 35 min.
    EXPECT_EQ(geometry::summary(day({bucket(0.2, 42.4), bucket(0.6, 80)}), 95),
              "Charge chart of the day: between 42% and 80%, 1h 35 min at 100%");
    // From the start of Mar 14 to Mar 20 at 15:00.
    EXPECT_EQ(
        geometry::summary(ChartSeries{{}, start, instantFromSeconds(1773442800 + 6 * 86'400 + 15 * 3600)}, 0),
        "Charge chart of the last 7 days: not enough readings yet");
}

// The span is told in calendar days, as the range's chart covers them: the
// same at any hour of the day, and across a change of clocks.
TEST(ChartGeometry, TheSummarySpanCountsCalendarDaysAtAnyHour) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    struct Case {
        const char* moment; // in Paris
        double now;
    };
    // Each moment is the now from which rangeSpan builds the span. Across these moments, from just
    // after one midnight to just before the next, on both clock-change days and in a month that
    // crossed one, the span's length in hours changes while its words must not.
    const Case cases[] = {
        {"Mar 14 00:00", 1773442800},
        {"Mar 14 00:30", 1773444600},
        {"Mar 14 09:00", 1773475200},
        {"Mar 14 11:59", 1773485940},
        {"Mar 14 12:01", 1773486060},
        {"Mar 14 23:59", 1773529140},
        {"Mar 29 00:00, a 23-hour day begins", 1774738800},
        {"Mar 29 09:00, a 23-hour day", 1774767600},
        {"Mar 30 00:00, after a 23-hour day", 1774821600},
        {"Oct 25 00:00, a 25-hour day begins", 1792879200},
        {"Oct 25 09:00, a 25-hour day", 1792915200},
        {"Oct 26 00:00, after a 25-hour day", 1792969200},
        {"Apr 10 00:00, summer time began in the month", 1775772000},
        {"Apr 10 09:00, summer time began in the month", 1775804400},
        {"Apr 10 21:00, summer time began in the month", 1775847600},
    };
    const std::pair<HistoryRange, QString> spans[] = {
        {HistoryRange::day, "the day"},
        {HistoryRange::week, "the last 7 days"},
        {HistoryRange::month, "the last 30 days"},
    };
    for (const auto& c : cases) {
        for (const auto& [range, words] : spans) {
            const auto span = rangeSpan(range, instantFromSeconds(c.now));
            // No buckets, so every summary ends with the not-enough-readings words and only the
            // span part is really compared.
            EXPECT_EQ(geometry::summary(ChartSeries{{}, span.from, span.to}, 0),
                      "Charge chart of " + words + ": not enough readings yet")
                << c.moment << ", " << name(range);
        }
    }
}

TEST(ChartGeometry, StraightRunsDrawAsOneSegment) {
    using P = geometry::Point;
    struct Case {
        const char* name;
        std::vector<P> points, drawn;
    };
    // An inner point is dropped when it lies on the line through its neighbours and the path keeps
    // going the same way: in the steady fall, (1, 11) sits between (0, 10) and (2, 12), but (2,
    // 12) stays because (3, 20) turns. A point 0.02 pt off the line, or one that steps back along
    // it, is kept.
    const Case cases[] = {
        {"a held charge", {{0, 44}, {1, 44}, {2, 44}, {3, 44}}, {{0, 44}, {3, 44}}},
        {"a steady fall", {{0, 10}, {1, 11}, {2, 12}, {3, 20}}, {{0, 10}, {2, 12}, {3, 20}}},
        {"a turn is kept", {{0, 44}, {1, 44}, {2, 50}, {3, 44}}, {{0, 44}, {1, 44}, {2, 50}, {3, 44}}},
        {"a point beside the run is kept", {{0, 44}, {1, 44.02}, {2, 44}}, {{0, 44}, {1, 44.02}, {2, 44}}},
        {"going back over the run is kept", {{0, 44}, {2, 44}, {1, 44}}, {{0, 44}, {2, 44}, {1, 44}}},
        {"two points", {{0, 1}, {1, 1}}, {{0, 1}, {1, 1}}},
        {"none", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(geometry::withoutStraightRuns(c.points), c.drawn) << c.name;
}
