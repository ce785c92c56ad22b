/*
 * Tests the pure arithmetic behind the charge gauge: percentages become clamped fractions and bar
 * geometry, and a pointer position becomes a whole limit. Every function is also fed NaN and
 * infinities.
 */
#include "Logic/Panel/GaugeGeometry.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace Gauge = app::Gauge;

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
} // namespace

// chargeFraction clamps to [0, 1] and limitFraction to [0.2, 1]. NaN falls to each lower bound.
TEST(GaugeGeometry, FractionsAreBounded) {
    const struct {
        double in, charge, limit;
    } cases[] = {
        {-5, 0, 0.2},  {0, 0, 0.2},    {19, 0.19, 0.2},      {20, 0.2, 0.2}, {55, 0.55, 0.55}, {100, 1, 1},
        {150, 1, 1.0}, {1e18, 1, 1.0}, {notANumber, 0, 0.2}, {-inf, 0, 0.2}, {inf, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Gauge::chargeFraction(c.in), c.charge) << c.in;
        EXPECT_DOUBLE_EQ(Gauge::limitFraction(c.in), c.limit) << c.in;
    }
}

// On a 200-wide bar the fill stops at the smaller of charge and limit, and any charge above the
// limit is drawn from the limit on. For 90 over 80, fill is 160 and the overflow runs from 160
// with width 20. A NaN limit acts as 0.2, so fill is 40 and the overflow is 140 wide.
TEST(GaugeGeometry, FillStopsAtTheLimitAndTheRestShowsAbove) {
    const struct {
        double charge, limit, fill, overStart, overWidth;
    } cases[] = {
        {0, 80, 0, 0, 0},  {50, 80, 100, 0, 0},     {80, 80, 160, 0, 0},           {90, 80, 160, 160, 20},
        {-3, 80, 0, 0, 0}, {130, 80, 160, 160, 40}, {90, notANumber, 40, 40, 140}, {90, 1e18, 180, 0, 0},
    };
    for (const auto& c : cases) {
        const auto bar = Gauge::bar(200, c.charge, c.limit);
        EXPECT_DOUBLE_EQ(bar.fill, c.fill) << c.charge << " " << c.limit;
        EXPECT_DOUBLE_EQ(bar.overStart, c.overStart) << c.charge << " " << c.limit;
        EXPECT_DOUBLE_EQ(bar.overWidth, c.overWidth) << c.charge << " " << c.limit;
    }
}

// knobX is limit fraction × width − 4, kept within [0, width − 8]. A limit of 5 acts as 20, giving
// 36, and on a 10-wide bar 2 − 4 is clamped to 0.
TEST(GaugeGeometry, KnobIsCentredOnTheLimitAndStaysInside) {
    EXPECT_DOUBLE_EQ(Gauge::bar(200, 0, 20).knobX, 36); // 0.2·w − 4
    EXPECT_DOUBLE_EQ(Gauge::bar(200, 0, 80).knobX, 156);
    EXPECT_DOUBLE_EQ(Gauge::bar(200, 0, 100).knobX, 192); // w − 8
    EXPECT_DOUBLE_EQ(Gauge::bar(200, 0, 5).knobX, 36);
    EXPECT_DOUBLE_EQ(Gauge::bar(10, 0, 20).knobX, 0); // kept inside on a tiny bar
}

// The limit is x / width × 100 rounded to nearest and clamped to 20–100, so 99 of 200 is 49.5 and
// gives 50. A width of zero or below, or a NaN x or width, gives no limit.
TEST(GaugeGeometry, PressPositionGivesTheNearestWholeLimit) {
    const struct {
        double x, width;
        std::optional<int> limit;
    } cases[] = {
        {0, 200, 20},
        {-40, 200, 20},
        {200, 200, 100},
        {260, 200, 100},
        {99, 200, 50}, // 49.5 % rounds up
        {98.8, 200, 49},
        {140, 200, 70},
        {1e300, 200, 100},
        {-inf, 200, 20},
        {50, 0, std::nullopt},
        {50, -1, std::nullopt},
        {notANumber, 200, std::nullopt},
        {50, notANumber, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Gauge::limitAt(c.x, c.width), c.limit) << c.x << " of " << c.width;
}

// stepped rounds the value, adds the step and clamps to 20–100. NaN counts as 20, so +1 gives 21.
// wholePercent truncates, NaN gives 0, and 1e300 comes back as 10^15 rather than overflowing.
TEST(GaugeGeometry, AccessibilityStepsStayInRange) {
    EXPECT_EQ(Gauge::stepped(80, +1), 81);
    EXPECT_EQ(Gauge::stepped(80, -1), 79);
    EXPECT_EQ(Gauge::stepped(100, +1), 100);
    EXPECT_EQ(Gauge::stepped(20, -1), 20);
    EXPECT_EQ(Gauge::stepped(1e18, -1), 100);
    EXPECT_EQ(Gauge::stepped(notANumber, +1), 21);
    EXPECT_EQ(Gauge::stepped(63.6, 0), 64); // a screen reader's value, rounded
    EXPECT_EQ(Gauge::stepped(63.4, 0), 63);
    EXPECT_EQ(Gauge::stepped(99.6, 0), 100);
    EXPECT_EQ(Gauge::stepped(80, -100), 20); // Home and End
    EXPECT_EQ(Gauge::stepped(20, +100), 100);
    EXPECT_EQ(Gauge::wholePercent(80.9), 80);
    EXPECT_EQ(Gauge::wholePercent(1e300), 1000000000000000LL);
    EXPECT_EQ(Gauge::wholePercent(notANumber), 0);
}
