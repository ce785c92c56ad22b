/*
 * Checks the settings page's pure helpers: the resting bar's geometry and pointer mapping, how
 * stored values snap to the options a card offers, and the words for limits, banners and cards.
 * Many cases feed int extremes, NaN and infinities to pin that each helper clamps instead of
 * overflowing or returning NaN. The bar tests share one layout: a 5-point inset on each side, so
 * the inner width W is the area minus 10, with a scale from 20 to 100 percent across W.
 */
#include "Logic/Settings/CardWords.hpp"
#include "Logic/Settings/Choices.hpp"
#include "Logic/Settings/LimitWords.hpp"
#include "Logic/Settings/RestingBarGeometry.hpp"
#include "Logic/Settings/SettingsBanner.hpp"

#include <QStringList>
#include <gtest/gtest.h>
#include <limits>

using namespace app;

namespace {
// Extremes for the clamping cases: the widest int pair a stored setting can hold, and the two
// non-finite doubles.
constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
} // namespace

// A limit maps to (limit - 20) / 80 of W, so 80 puts the knob at 0.75 * 320 = 240. The fill ends
// at the top-up point limit - rest, here 75 giving 0.6875 * 320 = 220, and the band covers the 20
// points from there to the knob. Both ends are clamped to the scale, and a NaN limit sits at the
// start.
TEST(RestingBar, PlacesFillBandAndKnobOnTheScaleFromTwenty) {
    // The area is 330 wide, so W = 320.
    struct Case {
        double limit;
        int rest;
        double fill, bandWidth, knobX;
    } cases[] = {
        {80, 5, 0.6875 * 320, 0.0625 * 320, 0.75 * 320},
        {20, 5, 0, 0, 0},                          // everything at the start
        {100, 5, 0.9375 * 320, 0.0625 * 320, 320}, // the knob's leading edge at W
        {50, 40, 0, 0.375 * 320, 0.375 * 320},     // a range past the scale: no fill, the band from the start
        {80, -20, 320, 0, 0.75 * 320},             // a negative range: the fill stops at 100, no band
        {10, 5, 0, 0, 0},
        {notANumber, 5, 0, 0, 0},
        {1e18, 5, 320, 0, 320}, // a limit far off the scale is 100
        {-1e18, 5, 0, 0, 0},
        {intMax, intMin, 320, 0, 320}, // the widest stored pair does not overflow
        {intMin, intMax, 0, 0, 0},
        {80, intMax, 0, 0.75 * 320, 0.75 * 320},
    };
    // The band always begins where the fill ends, so bandStart is checked against the same fill
    // value.
    for (const auto& c : cases) {
        const auto bar = RestingBar::bar(330, c.limit, c.rest);
        EXPECT_DOUBLE_EQ(bar.inner, 320);
        EXPECT_DOUBLE_EQ(bar.fillWidth, c.fill) << c.limit << " / " << c.rest;
        EXPECT_DOUBLE_EQ(bar.bandStart, c.fill) << c.limit << " / " << c.rest;
        EXPECT_DOUBLE_EQ(bar.bandWidth, c.bandWidth) << c.limit << " / " << c.rest;
        EXPECT_DOUBLE_EQ(bar.knobX, c.knobX) << c.limit << " / " << c.rest;
        // The hatch stays at 240, the position of 80 percent, whatever the limit.
        EXPECT_DOUBLE_EQ(bar.hatchX, 240);
    }
    // innerWidth is the width minus 10 but never below 1, so 11, 10, zero, negative, NaN and
    // infinite widths all give 1 and 12 gives 2.
    for (const double w : {11.0, 10.0, 0.0, -5.0, notANumber, infinity})
        EXPECT_DOUBLE_EQ(RestingBar::innerWidth(w), 1) << w;
    EXPECT_DOUBLE_EQ(RestingBar::innerWidth(12), 2);
}

// limitAt inverts the bar: 20 + (x - 5) / W * 80, rounded to a whole percent and clamped to
// 20..100. With W = 80, x = 35.5 gives 50.5 and so 51, while 35.4 gives 50.4 and so 50. NaN gives
// no limit.
TEST(RestingBar, APointerAsksForTheNearestWholePercent) {
    // W = 80 on an area 90 wide: one point of the bar is one percent.
    struct Case {
        double x;
        std::optional<int> limit;
    } cases[] = {
        {4.9, 20}, {-1e9, 20}, {5, 20},         {5 + 30.5, 51},  {5 + 30.4, 50},
        {85, 100}, {1e9, 100}, {infinity, 100}, {-infinity, 20}, {notANumber, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RestingBar::limitAt(c.x, 90), c.limit) << c.x;
    // t = 0.38125 makes 50.5, which rounds away from zero.
    EXPECT_EQ(RestingBar::limitAt(5 + 0.38125 * 320, 330), 51);
    // At width 8 the inner width is floored to 1, so x = 5 is the start and x = 6 is already a
    // full point past it, clamped to 100.
    EXPECT_EQ(RestingBar::limitAt(5, 8), 20) << "an area too small to drag still answers";
    EXPECT_EQ(RestingBar::limitAt(6, 8), 100);
}

// The marker sits under the middle of the band, clamped to no less than 36 and no more than row -
// 40. For limit 80 and rest 10 the band runs from 70 to 80, its middle 75 maps to 320 * 55 / 80 =
// 220; a row of 60 makes row - 40 = 20, below 36, and the trailing bound wins.
TEST(RestingBar, KeepsTheRestMarkerClearOfBothEnds) {
    struct Case {
        double row, limit;
        int rest;
        double x;
    } cases[] = {
        {320, 80, 10, 320.0 * 55 / 80}, // under the middle of the band
        {320, 20, 5, 36},               // held at the leading end
        {320, 100, 0, 280},             // and at the trailing one
        {320, 80, intMin, 280},
        {320, 80, intMax, 36},
        {320, notANumber, 5, 36},
        {60, 80, 5, 20}, // a row under 76: the trailing rule wins
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RestingBar::markerX(c.row, c.limit, c.rest), c.x)
            << c.row << " " << c.limit << " " << c.rest;
}

// The result is a long long, the truncated limit minus the rest: INT_MIN - INT_MAX gives
// -4294967295. A limit of 1e300 counts as 10^12 here, since 1'002'147'483'648 is 10^12 minus
// INT_MIN.
TEST(RestingBar, TopUpPointNeverOverflows) {
    EXPECT_EQ(RestingBar::topUpPoint(80, 5), 75);
    EXPECT_EQ(RestingBar::topUpPoint(80.9, 5), 75) << "the limit is truncated first";
    EXPECT_EQ(RestingBar::topUpPoint(intMin, intMax), -4294967295LL);
    EXPECT_EQ(RestingBar::topUpPoint(1e300, intMin), 1'002'147'483'648LL);
    EXPECT_EQ(RestingBar::wholeLimit(80.7), 80);
}

// The pause options are 35, 40 and 45, and any value snaps to the nearest, so 37 gives 35 and 38
// gives 40. help names a value by the option it falls to: 36 reads as Cautious, 42 as Balanced, 50
// as Relaxed.
TEST(ThresholdChoice, TakesTheNearestPauseTiesToTheLower) {
    const std::pair<int, int> cases[] = {
        {30, 35}, {37, 35}, {38, 40}, {42, 40}, {43, 45}, {60, 45}, {40, 40}, {intMin, 35}, {intMax, 45},
    };
    for (const auto& [x, nearest] : cases)
        EXPECT_EQ(ThresholdChoice::nearest(x), nearest) << x;
    EXPECT_EQ(ThresholdChoice::help(36), "Cautious");
    EXPECT_EQ(ThresholdChoice::help(42), "Balanced");
    EXPECT_EQ(ThresholdChoice::help(50), "Relaxed");
}

// The options are 30, 90, 365 and 1095 days; 60 lies 30 from both 30 and 90 and takes 30, 730 lies
// 365 from both 365 and 1095 and takes 365, while 228 is one day nearer 365.
TEST(RetentionChoice, TakesTheNearestDaysTiesToTheShorter) {
    const std::pair<int, int> cases[] = {
        {0, 30},    {60, 30},     {61, 90},   {200, 90},    {228, 365},
        {730, 365}, {5000, 1095}, {-500, 30}, {intMin, 30}, {intMax, 1095},
    };
    for (const auto& [days, nearest] : cases)
        EXPECT_EQ(RetentionChoice::nearest(days), nearest) << days;
    QStringList labels;
    for (const auto& option : RetentionChoice::options())
        labels << option.label;
    EXPECT_EQ(labels, QStringList({"30 days", "3 months", "1 year", "3 years"}));
}

// The list runs from 0.5 to 5.0 in steps of 0.5, so values[5] is 3.0. Halves round up (0.75 gives
// 1.0, 1.25 gives 1.5), anything past the ends clamps to them, and NaN shows as 2.0.
TEST(BlinkChoice, RoundsToTheNearestHalfSecondOnTheList) {
    const std::pair<double, double> cases[] = {
        {2.0, 2.0},    {2.3, 2.5},       {1.25, 1.5},       {0.2, 0.5}, {7, 5.0},
        {0.74, 0.5},   {0.75, 1.0},      {-3, 0.5},         {1e308, 5}, {-1e308, 0.5},
        {infinity, 5}, {-infinity, 0.5}, {notANumber, 2.0},
    };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(BlinkChoice::nearest(stored), shown) << stored;
    const auto values = BlinkChoice::values();
    EXPECT_EQ(values.front(), 0.5);
    EXPECT_EQ(values[5], 3.0);
    EXPECT_EQ(values.back(), 5.0);
    EXPECT_EQ(BlinkChoice::label(2.0), "2.0 s");
    EXPECT_EQ(BlinkChoice::label(0.5), "0.5 s");
}

// A top-up off the list, 6 or -1, selects 12, while 0 stays 0; a profile limit that matches no
// profile, like 80, selects nothing, which the card shows as set by hand.
TEST(SettingsChoices, OffListValuesSelectAsTheCardsShowThem) {
    EXPECT_EQ(TopUpChoice::selected(0), 0);
    EXPECT_EQ(TopUpChoice::selected(6), 12);
    EXPECT_EQ(TopUpChoice::selected(-1), 12);
    EXPECT_EQ(ProfileChoice::selected(75), 75);
    EXPECT_EQ(ProfileChoice::selected(80), std::nullopt);
    EXPECT_EQ(ProfileChoice::selected(intMax), std::nullopt);
}

// The label shows limit - range computed without overflow and raised to at least 20: 80 and 5 give
// 75, 22 and 2 give 20, and INT_MAX - INT_MIN gives 4294967295.
TEST(LimitWords, RestingLabelsNeverGoUnderTwenty) {
    struct Case {
        int limit, range;
        QString label;
    } cases[] = {
        {80, 5, "below 75%"},
        {22, 2, "below 20%"},
        {22, 10, "below 20%"},
        {80, intMax, "below 20%"},
        {intMax, intMin, "below 4294967295%"},
        {intMin, intMax, "below 20%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LimitWords::restingLabel(c.limit, c.range), c.label) << c.limit << " " << c.range;
}

TEST(LimitWords, ProfilesAndRangesHaveTheirLines) {
    EXPECT_EQ(Advice::profileLine(75), "Plugged in most of the time");
    EXPECT_EQ(Advice::profileLine(80), "Set by hand");
    EXPECT_EQ(Advice::profileHelp(85), "Often on battery · You need the range when you leave");
    EXPECT_EQ(LimitWords::restLine(2), "As soon as it dips a little");
    EXPECT_EQ(LimitWords::restLine(3), "After a real drop");
    EXPECT_EQ(LimitWords::description(false, 75), "macOS charges as usual");
    EXPECT_EQ(LimitWords::restingHelp(true, 27, 80),
              "On macOS 27, macOS itself tops the battery up, 5 points below the limit.");
    EXPECT_TRUE(LimitWords::restingHelp(false, 27, 80).startsWith("Once at 80%, the battery rests."));
    EXPECT_EQ(segmentHelp("Balanced", true), "Balanced · Recommended");
    EXPECT_EQ(segmentHelp("Cautious", false), "Cautious");
}

// The lock banner wins whatever the native flag says. With only native set, a floor above the
// limit (80 over 75) gets the note that the floor is held; a limit at the floor or no floor gets
// the general note about macOS's own limit. Neither flag gives no banner and empty text.
TEST(SettingsBanner, TheLockBeatsTheNativeNote) {
    struct Case {
        bool lock, native;
        std::optional<int> floor;
        long long limit;
        BannerKind kind;
        QString text;
    } cases[] = {
        {true, false, 80, 75, BannerKind::lock, "Tovrin can’t hold your limit on macOS 27 yet."},
        {true, true, 80, 75, BannerKind::lock, "Tovrin can’t hold your limit on macOS 27 yet."},
        {false, true, 80, 75, BannerKind::native,
         "macOS won’t hold a limit below 80% on this Mac, so Tovrin holds 80%."},
        {false, true, 80, 80, BannerKind::native,
         "On macOS 27, Tovrin sets macOS’s own charge limit. Change it here, not in System Settings."},
        {false, true, std::nullopt, 50, BannerKind::native,
         "On macOS 27, Tovrin sets macOS’s own charge limit. Change it here, not in System Settings."},
        {false, false, 80, 75, BannerKind::none, ""},
    };
    for (const auto& c : cases) {
        const auto banner = settingsBanner(c.lock, c.native, 27, c.floor, c.limit);
        EXPECT_EQ(banner.kind, c.kind);
        EXPECT_EQ(banner.text, c.text);
    }
}

// temperatureLine rounds the reading to one decimal, 31.44 to 31.4, and uses its second value when
// there is no reading.
TEST(CardWords, SayWhatThisMacDoesAndWhereTheTemperatureComesFrom) {
    EXPECT_EQ(CardWords::dischargeDetail(false), "Not on this Mac");
    EXPECT_EQ(CardWords::lightDetail(false, true), CardWords::LightDetail::unsupported);
    EXPECT_EQ(CardWords::lightDetail(true, true), CardWords::LightDetail::blink);
    EXPECT_EQ(CardWords::lightDetail(true, false), CardWords::LightDetail::leftToMacOS);
    EXPECT_EQ(CardWords::thermalHelp(std::nullopt, std::nullopt),
              "Heat wears a battery as much as a full charge does. Charging starts again 3 °C lower.");
    EXPECT_EQ(CardWords::temperatureLine(31.44, 40.0),
              "Heat wears a battery as much as a full charge does. It’s at 31.4 °C right now.");
    EXPECT_EQ(CardWords::temperatureLine(std::nullopt, 40.0),
              "Heat wears a battery as much as a full charge does. It’s at 40.0 °C right now.");
    EXPECT_EQ(CardWords::pauseLabel(40), "40 °C");
}

// Approval required wins even over an error; otherwise a non-empty error is shown as it is;
// otherwise enabled reads "With the Mac" and any other status "By hand".
TEST(CardWords, StartupShowsApprovalThenTheErrorThenTheState) {
    using D = CardWords::StartupDetail;
    struct Case {
        const char* status;
        const char* error;
        D detail;
        QString text;
    } cases[] = {
        {"requiresApproval", "failed", D::approval, "Approval required"},
        {"notRegistered", "Operation not permitted", D::error, "Operation not permitted"},
        {"enabled", "", D::withTheMac, "With the Mac"},
        {"notRegistered", "", D::byHand, "By hand"},
        {"notFound", "", D::byHand, "By hand"},
    };
    for (const auto& c : cases) {
        const auto detail = CardWords::startupDetail(c.status, c.error);
        EXPECT_EQ(detail, c.detail) << c.status;
        EXPECT_EQ(CardWords::startupDetailText(detail, c.error), c.text);
    }
}
