/*
 * Table-driven checks of the tick's policy functions. bounds() derives the band from the limit, an
 * optional lower bound and the hysteresis, and atLimit() remembers whether the top of the band has
 * been reached. decide() picks a ChargeState from the charge, adapter, band, heat, calibration and
 * discharge inputs. The remaining tests cover heatPaused, topUp, the discharge helpers, the LED
 * mode, the summary line and soakSeconds. The band walk feeds atLimit's answer and decide's
 * previous state back into the next step, as a running tick would have to.
 */
#include "Daemon/Tick/Policy.hpp"

#include <gtest/gtest.h>

using namespace policy;

// Prints a ChargeState by name() when an expectation fails.
void PrintTo(ChargeState state, std::ostream* out) {
    *out << name(state);
}
using enum ChargeState;

// From the rows, the top is the limit clamped to 20..100 (150 gives 100, -7 gives 20). The floor
// is the top minus the hysteresis, with the hysteresis held between 1 and 20. The floor is not
// taken below 20 (30 with 20 gives 20) unless that would reach the top, where top - 1 is used
// (limit 20 gives 19). A cliLower of 70 replaces the hysteresis but still stays below the top (90
// gives 79), and the int64 extremes must not overflow.
TEST(PolicyBounds, LimitHysteresisAndExplicitFloor) {
    struct Row {
        int64_t limit, cliLower, hysteresis;
        Band band;
    };
    const Row rows[] = {
        {80, -1, 5, {80, 75}},
        {20, -1, 5, {20, 19}},   // the floor never reaches the top
        {150, -1, 5, {100, 95}}, // limit clamped
        {-7, -1, 5, {20, 19}},
        {80, -1, 0, {80, 79}},   // hysteresis below 1 counts as 1
        {80, -1, 500, {80, 60}}, // at most 20 points
        {30, -1, 20, {30, 20}},  // floor kept at 20
        {80, 70, 5, {80, 70}},   // "--lower" wins over the hysteresis
        {80, 90, 5, {80, 79}},   // but stays below the top
        {INT64_MAX, -1, INT64_MIN, {100, 99}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(bounds(r.limit, r.cliLower, r.hysteresis), r.band)
            << "limit " << r.limit << " lower " << r.cliLower << " hysteresis " << r.hysteresis;
}

// With a limit of 40 degrees, a pause starts at 40.0 (39.9 does not start one). Once paused, it
// lasts down to 37.0 and ends at 36.9. An unknown temperature, thermal handling off, or being
// unplugged each end a pause.
TEST(PolicyHeat, PausesAtTheLimitAndResumesThreeDegreesBelow) {
    struct Row {
        bool thermal, plugged;
        std::optional<double> temp;
        bool was, paused;
    };
    const Row rows[] = {
        {true, true, 40.0, false, true},  {true, true, 39.9, false, false},
        {true, true, 37.5, true, true},   {true, true, 37.0, true, true},
        {true, true, 36.9, true, false},  {true, true, std::nullopt, true, false},
        {false, true, 45.0, true, false}, {true, false, 45.0, true, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(heatPaused(r.thermal, r.plugged, r.temp, 40, r.was), r.paused)
            << "temp " << r.temp.value_or(-1) << " was " << r.was;
}

// Charging runs to 80, where it holds. The hold lasts through 78 and 76 because atLimit keeps
// reporting the top as reached. Charging resumes only at the floor, 75, and continues at 77
// because atLimit no longer reports the top as reached.
TEST(PolicyBand, WalkAtEightyWithHysteresisFive) {
    // Gives the band {80, 75}, as the first row of the bounds table shows.
    const Band band = bounds(80, -1, 5);
    std::optional<bool> memory;
    ChargeState state = allow;
    struct Step {
        int pct;
        ChargeState expected;
    };
    // Charging up from 60, holding at the top, resuming only at the floor.
    const Step walk[] = {{60, allow}, {79, allow}, {80, hold}, {78, hold},
                         {76, hold},  {75, allow}, {77, allow}};
    for (const auto& step : walk) {
        memory = atLimit(false, true, step.pct, band, memory);
        state = decide({.pct = step.pct,
                        .plugged = true,
                        .adapter = true,
                        .band = band,
                        .atLimit = *memory,
                        .current = state});
        EXPECT_EQ(state, step.expected) << "at " << step.pct << "%";
    }
}

TEST(PolicyBand, MemoryAfterRestartChangeAndDisable) {
    const Band band{80, 75};
    EXPECT_TRUE(atLimit(false, true, 78, band, true));
    // With the first flag false and the second true, an unknown memory counts as reached. The
    // first flag set gives false, and so does the second flag cleared, even at 85.
    EXPECT_TRUE(atLimit(false, true, 78, band, std::nullopt)); // nothing stored counts as reached
    EXPECT_FALSE(atLimit(false, true, 78, band, false));
    EXPECT_FALSE(atLimit(true, true, 78, band, true)); // a new limit mid-band charges
    EXPECT_FALSE(atLimit(false, false, 85, band, true));
}

// Precedence as the rows show it. Disabled gives allow unless a calibration drain can cut the
// charge. Heat holds even below the band and during a fill. A fill gives allow. A drain holds at
// its target and discharges above it only if discharge is supported, not broken and the adapter is
// in, and otherwise gives allow. An adapter out gives allow. A running discharge goes on above the
// top, holds once the top is reached, and holds once it is no longer wanted. Otherwise the band
// decides, and topUpBand holds at 100 and allows at 99.
TEST(PolicyDecision, Table) {
    const Band band{80, 75};
    const CalDrive fill{true, 100}, drain{false, 15};
    struct Row {
        const char* what;
        DecisionInputs in;
        ChargeState expected;
    };
    // A plugged-in baseline at a given charge. with() copies it and applies one change, so each
    // row states only what differs from the baseline.
    auto plugged = [&](int pct) {
        return DecisionInputs{.pct = pct, .plugged = true, .adapter = true, .band = band};
    };
    auto with = [](DecisionInputs in, auto&& change) {
        change(in);
        return in;
    };
    const Row rows[] = {
        {"disabled", with(plugged(90), [](auto& i) { i.enabled = false; }), allow},
        {"disabled and hot", with(plugged(90), [](auto& i) { i.enabled = false, i.hot = true; }), allow},
        {"disabled, calibrating",
         with(plugged(50), [&](auto& i) { i.enabled = false, i.cal = drain, i.dischargeSupported = true; }),
         discharge},
        {"hot below the band", with(plugged(40), [](auto& i) { i.hot = true; }), hold},
        {"hot during a fill", with(plugged(40), [&](auto& i) { i.hot = true, i.cal = fill; }), hold},
        {"fill", with(plugged(90), [&](auto& i) { i.cal = fill; }), allow},
        {"drain at the target", with(plugged(15), [&](auto& i) { i.cal = drain; }), hold},
        {"drain above, cut possible",
         with(plugged(40), [&](auto& i) { i.cal = drain, i.dischargeSupported = true; }), discharge},
        {"drain above, no cut key", with(plugged(40), [&](auto& i) { i.cal = drain; }), allow},
        {"drain above, cut broken",
         with(plugged(40),
              [&](auto& i) { i.cal = drain, i.dischargeSupported = true, i.dischargeBroken = true; }),
         allow},
        {"drain above, adapter out",
         with(plugged(40), [&](auto& i) { i.cal = drain, i.dischargeSupported = true, i.adapter = false; }),
         allow},
        {"adapter out", with(plugged(90), [](auto& i) { i.adapter = false, i.plugged = false; }), allow},
        {"discharging down to the top",
         with(plugged(81), [](auto& i) { i.current = discharge, i.discharge = true; }), discharge},
        {"discharge reaches the top",
         with(plugged(80), [](auto& i) { i.current = discharge, i.discharge = true; }), hold},
        {"discharge no longer wanted", with(plugged(90), [](auto& i) { i.current = discharge; }), hold},
        {"adapter in, macOS says battery", with(plugged(90), [](auto& i) { i.plugged = false; }), allow},
        {"at the floor", with(plugged(75), [](auto& i) { i.atLimit = true; }), allow},
        {"at the top", plugged(80), hold},
        {"above the top, discharge wanted", with(plugged(90), [](auto& i) { i.discharge = true; }),
         discharge},
        {"in the band, reached", with(plugged(77), [](auto& i) { i.atLimit = true; }), hold},
        {"in the band, climbing", plugged(77), allow},
        {"top-up band, full", with(plugged(100), [](auto& i) { i.band = topUpBand; }), hold},
        {"top-up band, at its floor",
         with(plugged(99), [](auto& i) { i.band = topUpBand, i.atLimit = true; }), allow},
        {"top-up band, below", with(plugged(95), [](auto& i) { i.band = topUpBand, i.atLimit = true; }),
         allow},
    };
    for (const auto& r : rows)
        EXPECT_EQ(decide(r.in), r.expected) << r.what;
}

// The start is set to now when nothing has started yet (start 0), and is kept otherwise. With 2
// hours, 7200 s still runs and 7260 s ends as expired. 0 hours never expires. Expiry is reported
// over unplugging when both apply. A request that has been dropped, or one made during
// calibration, stops with no end reason. INT64_MAX hours must not overflow.
TEST(PolicyTopUp, StartsRunsAndEndsByHoursOrUnplug) {
    const double t0 = 1'700'000'000;
    struct Row {
        const char* what;
        TopUpInputs in;
        TopUpStep expected;
    };
    const Row rows[] = {
        {"not requested, running one dropped",
         {false, false, true, 0, t0, t0 + 5},
         {false, 0, TopUpEnd::none}},
        {"calibrating keeps the request", {true, true, true, 0, t0, t0 + 5}, {false, 0, TopUpEnd::none}},
        {"starts now", {true, false, true, 0, 0, t0}, {true, t0, TopUpEnd::none}},
        {"no hours: runs on", {true, false, true, 0, t0, t0 + 86400 * 3}, {true, t0, TopUpEnd::none}},
        {"2 h, within", {true, false, true, 2, t0, t0 + 7200}, {true, t0, TopUpEnd::none}},
        {"2 h, 2 h 1 min", {true, false, true, 2, t0, t0 + 7260}, {false, 0, TopUpEnd::expired}},
        {"unplugged", {true, false, false, 2, t0, t0 + 60}, {false, 0, TopUpEnd::unplugged}},
        {"unplugged and expired", {true, false, false, 2, t0, t0 + 7260}, {false, 0, TopUpEnd::expired}},
        {"huge hours", {true, false, true, INT64_MAX, t0, t0 + 1e9}, {true, t0, TopUpEnd::none}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(topUp(r.in), r.expected) << r.what;
}

// dischargeRearmReason reports settings changed when its first flag is set. Otherwise its second
// argument, when known, decides whether the adapter is unplugged, and the third is used only when
// the second is nullopt.
TEST(PolicyDischarge, WantedWakeKindAndRearm) {
    EXPECT_TRUE(dischargeWanted(true, true, false, false));
    EXPECT_FALSE(dischargeWanted(true, false, false, false));
    EXPECT_FALSE(dischargeWanted(true, true, true, false));
    EXPECT_FALSE(dischargeWanted(true, true, false, true)); // a top-up charges instead

    EXPECT_TRUE(isFullWake(std::nullopt));
    EXPECT_TRUE(isFullWake(15));
    EXPECT_FALSE(isFullWake(9));

    EXPECT_EQ(dischargeRearmReason(true, true, true), "settings changed");
    EXPECT_EQ(dischargeRearmReason(false, false, true), "adapter unplugged");
    EXPECT_EQ(dischargeRearmReason(false, std::nullopt, false), "adapter unplugged");
    EXPECT_EQ(dischargeRearmReason(false, std::nullopt, true), std::nullopt);
    EXPECT_EQ(dischargeRearmReason(false, true, false), std::nullopt); // the key outranks macOS
}

// system when the LED option is off or the adapter is out. hold is green and discharge blinks.
// allow blinks below the upper limit and is orange at it. Disabled allow is orange, except during
// a calibration drain, which blinks.
TEST(PolicyLight, ModeTable) {
    const CalDrive drain{false, 15};
    struct Row {
        bool led, adapter;
        ChargeState state;
        bool enabled;
        std::optional<CalDrive> cal;
        int pct, upper;
        LedMode mode;
    };
    const Row rows[] = {
        {false, true, hold, true, {}, 80, 80, LedMode::system},
        {true, false, hold, true, {}, 80, 80, LedMode::system},
        {true, true, hold, true, {}, 80, 80, LedMode::green},
        {true, true, discharge, true, {}, 90, 80, LedMode::blink},
        {true, true, allow, true, {}, 60, 80, LedMode::blink},
        {true, true, allow, true, {}, 80, 80, LedMode::orange},
        {true, true, allow, false, {}, 60, 80, LedMode::orange},
        {true, true, allow, false, drain, 10, 80, LedMode::blink},
        {true, true, allow, true, {}, 99, 100, LedMode::blink}, // top-up aims at 100
    };
    for (const auto& r : rows)
        EXPECT_EQ(lightMode(r.led, r.adapter, r.state, r.enabled, r.cal, r.pct, r.upper), r.mode)
            << name(r.state) << " at " << r.pct;
}

// The temperature is shown to one decimal (31.26 gives 31.3) and as ? when absent. topUp, hot and
// discharge add suffixes to the cap, disabled shows the cap as off, and calibration adds its phase
// and target.
TEST(PolicySummary, Lines) {
    EXPECT_EQ(
        summaryLine(
            {.upper = 80, .pct = 77, .temp = 31.26, .plugged = true, .state = hold, .mode = LedMode::green}),
        "cap 80%  batt 77%  31.3°C  ac  state=hold  LED=green");
    EXPECT_EQ(summaryLine({.upper = 100,
                           .topUp = true,
                           .discharge = false,
                           .hot = true,
                           .pct = 99,
                           .plugged = false,
                           .state = allow,
                           .mode = LedMode::system}),
              "cap 100%(TopUp)+HOT  batt 99%  ?  battery  state=allow  LED=system");
    EXPECT_EQ(summaryLine({.enabled = false,
                           .discharge = true,
                           .cal = CalDrive{false, 15},
                           .calPhase = "drain",
                           .pct = 40,
                           .temp = 30.0,
                           .plugged = true,
                           .state = discharge,
                           .mode = LedMode::blink}),
              "cap off+discharge  cal=drain→15%  batt 40%  30.0°C  ac  state=discharge  LED=blink");
}

// 60 gives 3600, so the setting is scaled by 60. The extremes saturate at the largest multiple of
// 60 that fits, positive or negative, instead of overflowing.
TEST(PolicySoak, HugeSettingsDoNotOverflow) {
    EXPECT_EQ(soakSeconds(60), 3600);
    EXPECT_EQ(soakSeconds(INT64_MAX), INT64_MAX / 60 * 60);
    EXPECT_EQ(soakSeconds(INT64_MIN), -(INT64_MAX / 60) * 60);
}
