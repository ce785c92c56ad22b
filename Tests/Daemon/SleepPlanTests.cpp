/*
 * Checks two functions. planSleep takes the calibration flag, the settings (which may be
 * unreadable), the adapter and the charge percentage, and picks one of three SleepPlans: carry on
 * to a target, freeze, or leave alone. minutesToCharge estimates how long a charge takes from the
 * design capacity and the current. Each test walks a table and tags a failure with the row that
 * caused it.
 */
#include "Daemon/Sleep/SleepPlan.hpp"

#include <gtest/gtest.h>

namespace {

// Defaults give a limiter that is enabled with no top-up pending, which is the case where the plan
// depends on the charge level.
Settings settings(bool enabled = true, bool topUp = false) {
    Settings s;
    s.enabled = enabled;
    s.topUp = topUp;
    return s;
}

// Calibrating, a disabled limiter, a pending top-up or a missing adapter each expect leaveAlone.
// With the adapter in, 75% and above freezes, even 90% above the limit; 74% and below carries on.
// Unreadable settings act like the defaults unless calibrating or unplugged.
TEST(SleepPlan, Table) {
    // The first figure is the carry-on target and the second is the floor: 74 carries on, 75
    // freezes.
    const policy::Band band{80, 75};
    const auto carryOn = SleepPlan::carryOn(80);
    const auto freeze = SleepPlan::freeze();
    const auto alone = SleepPlan::leaveAlone();
    struct Row {
        const char* what;
        bool calibrating;
        std::optional<Settings> cfg;
        bool adapter;
        int pct;
        SleepPlan plan;
    } rows[] = {
        {"inside the band", false, settings(), true, 78, freeze},
        {"at the floor", false, settings(), true, 75, freeze},
        {"above the limit: held, never run down", false, settings(), true, 90, freeze},
        {"below the floor: charge on, wake to stop", false, settings(), true, 60, carryOn},
        {"just below the floor", false, settings(), true, 74, carryOn},
        {"no adapter", false, settings(), false, 60, alone},
        {"limiter off", false, settings(false), true, 78, alone},
        {"top-up pending", false, settings(true, true), true, 78, alone},
        {"calibrating", true, settings(), true, 78, alone},
        {"calibrating, settings unreadable", true, std::nullopt, true, 60, alone},
        {"settings unreadable, no adapter", false, std::nullopt, false, 78, alone},
        {"settings unreadable, adapter in", false, std::nullopt, true, 78, freeze},
        {"settings unreadable, below the floor", false, std::nullopt, true, 40, carryOn},
    };
    for (const auto& r : rows)
        EXPECT_EQ(planSleep({r.calibrating, r.cfg, r.adapter, r.pct, band}), r.plan) << r.what;
}

// The target follows the band passed in, not a fixed 80: at 50% with band {100, 99} the plan
// carries on to 100.
TEST(SleepPlan, CarryOnTargetsTheTopOfTheBandInForce) {
    EXPECT_EQ(planSleep({false, settings(), true, 50, {100, 99}}), SleepPlan::carryOn(100));
    EXPECT_EQ(planSleep({false, settings(), true, 50, {60, 55}}), SleepPlan::carryOn(60));
}

// Two carry-on plans differ when their targets differ; freeze and leaveAlone carry no target and
// differ only by kind.
TEST(SleepPlan, EqualityComparesTheTargetOnlyWhenCarryingOn) {
    EXPECT_NE(SleepPlan::carryOn(80), SleepPlan::carryOn(79));
    EXPECT_NE(SleepPlan::carryOn(80), SleepPlan::freeze());
    EXPECT_EQ(SleepPlan::freeze(), SleepPlan::freeze());
    EXPECT_NE(SleepPlan::freeze(), SleepPlan::leaveAlone());
}

// Results are clamped to between 5 and 45 minutes and rounded half away from zero. Worked example:
// 20% of 5000 mAh is 1000 mAh, which at 2000 mA takes 0.5 h, so 30 min. For a 60→80 charge, each
// row without a usable capacity or current expects 20. When from ≥ to, the result is 0.
TEST(SleepPlan, MinutesToChargeTable) {
    struct Row {
        int from, to;
        std::optional<int64_t> design, current;
        int minutes;
    } rows[] = {
        {60, 80, 5000, 2000, 30},         // (80 − 60) × 5000 / 100 / 2000 × 60
        {60, 80, 5000, 100, 20},          // 100 mA is the gauge's noise, not a charge
        {60, 80, 5000, 101, 45},          // 594 min, clamped
        {79, 80, 5000, 2000, 5},          // 1.5 min, clamped
        {70, 80, 5000, 4000, 8},          // 7.5 rounds away from zero
        {70, 80, 5000, 4001, 7},          // 7.498
        {60, 80, std::nullopt, 2000, 20}, // no design capacity (or no battery dictionary)
        {60, 80, 5000, std::nullopt, 20}, // no current
        {60, 80, 5000, -1500, 20},        // discharging
        {80, 80, 5000, 2000, 0},          {90, 80, 5000, 2000, 0},
        {0, 100, INT64_MAX, 101, 45}, // absurd figures stay inside the bounds
    };
    // An absent design or current prints as -1 in the failure message.
    for (const auto& r : rows)
        EXPECT_EQ(minutesToCharge(r.from, r.to, r.design, r.current), r.minutes)
            << r.from << "→" << r.to << " " << r.design.value_or(-1) << " mAh " << r.current.value_or(-1)
            << " mA";
}

} // namespace
