/*
 * Checks the calibration sequence as functions over a CalibrationState. advance moves a phase on,
 * stalls it after three days, and banks soak time. start, enter, finish and stop keep the runs and
 * the last failure, and drive and the bounding helpers give what each phase asks for. The JSON
 * form written by calibrationObject reads back through parseCalibration and falls back field by
 * field on damage. Each test builds its state directly, with times in seconds as offsets from t0.
 */
#include "Daemon/Calibration/CalibrationSequence.hpp"
#include "Daemon/Calibration/CalibrationState.hpp"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace calibration;

namespace {

// Base time in seconds; every time in these tests is an offset from it.
constexpr double t0 = 1'800'000'000;

// A state already in the given phase since that moment, with the last tick at the same moment so
// that soak time is measured from there.
CalibrationState inPhase(CalPhase phase, double since = t0) {
    CalibrationState s;
    s.phase = phase;
    s.startedAt = t0;
    s.phaseSince = since;
    s.lastTick = since;
    return s;
}

// Fixed settings of restore target 80, drain floor 15 and a 3600 s soak; only charge, time and
// adapter vary.
Readings at(int64_t pct, double now, bool adapter = true) {
    return {.pct = pct,
            .adapter = adapter,
            .restoreTarget = 80,
            .drainFloor = 15,
            .soakSeconds = 3600,
            .now = now};
}

} // namespace

// Fill at 100 enters drain, drain down to the floor of 15 enters refill, refill at 100 enters
// soak, and restore down to 80 finishes back to idle. Idle never moves, and one percent short
// stays put.
TEST(CalibrationSequence, EachPhaseMovesOnOnlyWhenItsConditionIsMet) {
    struct Case {
        CalPhase phase;
        int64_t pct;
        Advance want;
    } cases[] = {
        {CalPhase::idle, 100, {}},
        {CalPhase::fill, 99, {}},
        {CalPhase::fill, 100, {Step::enter, CalPhase::drain}},
        {CalPhase::drain, 16, {}},
        {CalPhase::drain, 15, {Step::enter, CalPhase::refill}},
        {CalPhase::refill, 99, {}},
        {CalPhase::refill, 100, {Step::enter, CalPhase::soak}},
        {CalPhase::restore, 81, {}},
        {CalPhase::restore, 80, {Step::finish, CalPhase::idle}},
    };
    for (const auto& c : cases) {
        auto s = inPhase(c.phase);
        // 12 s after entering, well inside the stall limit, so only the condition decides.
        EXPECT_EQ(advance(s, at(c.pct, t0 + 12)), c.want) << name(c.phase) << " at " << c.pct;
    }
}

TEST(CalibrationSequence, APhaseStallsAfterThreeDays) {
    auto s = inPhase(CalPhase::drain);
    // 259200 s is exactly three days and does not stall yet; one second more does.
    EXPECT_EQ(advance(s, at(50, t0 + 259200)), Advance{});
    EXPECT_EQ(advance(s, at(50, t0 + 259201)), (Advance{Step::stall, CalPhase::drain}));
    // The stall wins over a condition met in the same tick.
    auto fill = inPhase(CalPhase::fill);
    EXPECT_EQ(advance(fill, at(100, t0 + 259201)), (Advance{Step::stall, CalPhase::fill}));
}

// Soak credit is the time since the last tick, counted only at 100 % on the adapter, capped at 120
// s a tick and never negative; a 300 s gap banks 120.
TEST(CalibrationSequence, TheSoakBanksOnlyFullTimeOnTheAdapterAtMost120sATick) {
    struct Case {
        const char* what;
        int64_t pct;
        bool adapter;
        double gap;
        double banked;
    } cases[] = {
        {"a heartbeat at 100 % on the adapter", 100, true, 12, 12},
        {"five minutes between ticks", 100, true, 300, 120},
        {"unplugged", 100, false, 12, 0},
        {"not full", 99, true, 12, 0},
        {"a clock set back", 100, true, -50, 0},
    };
    for (const auto& c : cases) {
        auto s = inPhase(CalPhase::soak);
        advance(s, at(c.pct, t0 + c.gap, c.adapter));
        EXPECT_DOUBLE_EQ(s.soakBanked, c.banked) << c.what;
        // lastTick moves to now even when nothing is banked, so the next gap starts from this
        // tick.
        EXPECT_DOUBLE_EQ(s.lastTick, t0 + c.gap) << c.what;
    }
    // Without a tick before (a restart) nothing is banked at the first one.
    auto restarted = inPhase(CalPhase::soak);
    // Zero stands for no earlier tick, so the first tick after it banks nothing.
    restarted.lastTick = 0;
    advance(restarted, at(100, t0 + 12));
    EXPECT_EQ(restarted.soakBanked, 0);
}

// At 12 s ticks the soak needs 300 ticks to bank 3600 s; the loop stops at the first step, or
// after two hours if none comes.
TEST(CalibrationSequence, AnHourOfSoakAtTheHeartbeatEndsAfterAnHour) {
    auto s = inPhase(CalPhase::soak);
    double now = t0;
    Advance next;
    while (next.step == Step::none && now < t0 + 7200) {
        now += 12;
        next = advance(s, at(100, now));
    }
    EXPECT_EQ(next, (Advance{Step::enter, CalPhase::restore}));
    EXPECT_DOUBLE_EQ(now - t0, 3600);
}

TEST(CalibrationSequence, StartFinishAndStopKeepTheRunsAndTheFailure) {
    CalibrationState s;
    s.lastFailure = CalFailure{"stalled", CalPhase::drain};
    // start keeps this reading as before, enters fill at the given time and clears the earlier
    // failure.
    start(s, t0, GaugeReading{4000, 4100, 4382, 87});
    EXPECT_EQ(s.phase, CalPhase::fill);
    EXPECT_EQ(s.startedAt, t0);
    EXPECT_EQ(s.phaseSince, t0);
    EXPECT_FALSE(s.lastFailure);

    enter(s, CalPhase::soak, t0 + 100);
    s.soakBanked = 50;
    // Entering a phase moves phaseSince and resets the soak credit.
    enter(s, CalPhase::restore, t0 + 200);
    EXPECT_EQ(s.phaseSince, t0 + 200);
    EXPECT_EQ(s.soakBanked, 0);

    // finish joins the stored before reading and this after reading into one run; the after
    // reading's missing design is taken from before.
    finish(s, GaugeReading{4200, 4250, std::nullopt, 88}, t0 + 300);
    ASSERT_EQ(s.runs.size(), 1u);
    EXPECT_EQ(s.runs[0], (CalRun{t0 + 300, 4000, 4200, 4100, 4250, 4382, 87, 88})) << "design from before";
    EXPECT_EQ(s.phase, CalPhase::idle);
    EXPECT_FALSE(s.before);
    EXPECT_EQ(s.startedAt, t0) << "the last run's start stays";

    start(s, t0 + 400, std::nullopt);
    enter(s, CalPhase::drain, t0 + 500);
    // A stop with a reason records it against the current phase and returns that phase; with no
    // reason it is a cancel.
    EXPECT_EQ(stop(s, std::string("stalled"), std::nullopt), CalPhase::drain);
    EXPECT_EQ(s.lastFailure, (CalFailure{"stalled", CalPhase::drain}));
    start(s, t0 + 600, std::nullopt);
    stop(s, std::nullopt, std::nullopt);
    EXPECT_FALSE(s.lastFailure) << "a cancel clears the failure";
    EXPECT_EQ(s.phase, CalPhase::idle);
}

// Runs are capped at 40, so after 41 finishes the one at t0 is gone and t0+1 through t0+40 remain.
TEST(CalibrationSequence, TheFortyFirstRunDropsTheOldest) {
    CalibrationState s;
    for (int i = 0; i < 41; ++i) {
        start(s, t0 + i, std::nullopt);
        finish(s, std::nullopt, t0 + i);
    }
    ASSERT_EQ(s.runs.size(), 40u);
    EXPECT_EQ(s.runs.front().at, t0 + 1);
    EXPECT_EQ(s.runs.back().at, t0 + 40);
}

TEST(CalibrationSequence, WhatEachPhaseAsksWithBoundedTargets) {
    // Fill, refill and soak share one request at 100; drain and restore pass their own bound
    // through, and idle asks for nothing.
    EXPECT_EQ(drive(CalPhase::idle, 15, 80), std::nullopt);
    for (auto phase : {CalPhase::fill, CalPhase::refill, CalPhase::soak})
        EXPECT_EQ(drive(phase, 15, 80), (CalDrive{true, 100})) << name(phase);
    EXPECT_EQ(drive(CalPhase::drain, 15, 80), (CalDrive{false, 15}));
    EXPECT_EQ(drive(CalPhase::restore, 15, 80), (CalDrive{false, 80}));

    // A bad config.json never drives a forced discharge toward empty.
    struct Case {
        int64_t configured, floor;
    } floors[] = {{15, 15}, {22, 22}, {10, 10}, {0, 10}, {-5, 10}, {150, 100}};
    for (const auto& c : floors)
        EXPECT_EQ(drainFloor(c.configured), c.floor) << c.configured;
    struct Target {
        int64_t limit, target;
    } targets[] = {{80, 80}, {20, 20}, {5, 20}, {-1, 20}, {150, 100}};
    for (const auto& c : targets)
        EXPECT_EQ(restoreTarget(c.limit), c.target) << c.limit;
}

// Missing readings print as unknown or ?, and a stop without a reason reads as a cancel.
TEST(CalibrationSequence, LogLines) {
    const GaugeReading before{4000, 4100, 4382, 87};
    const GaugeReading after{4200, std::nullopt, 4382, 88};
    EXPECT_EQ(startedLine(before), "calibration started — capacity before: 4000 mAh");
    EXPECT_EQ(startedLine(std::nullopt), "calibration started — capacity before: unknown");
    EXPECT_EQ(enteredLine(CalPhase::refill), "calibration → refill");
    EXPECT_EQ(finishedLine(before, after), "calibration finished — capacity 4000 mAh → 4200 mAh, 88 cycles");
    EXPECT_EQ(finishedLine(std::nullopt, std::nullopt),
              "calibration finished — capacity ? mAh → ? mAh, ? cycles");
    EXPECT_EQ(stoppedLine(std::string("stalled"), CalPhase::soak),
              "calibration stopped: stalled at the soak step");
    EXPECT_EQ(stoppedLine(std::nullopt, CalPhase::soak), "calibration cancelled");
}

TEST(CalibrationFile, ReadsWhatItWritesAndNothingElse) {
    CalibrationState s;
    s.phase = CalPhase::soak;
    s.startedAt = t0;
    s.phaseSince = t0 + 10;
    s.soakBanked = 36.5;
    s.lastTick = t0 + 20;
    s.before = GaugeReading{4000, std::nullopt, 4382, 87};
    s.runs = {CalRun{t0 - 5, 3900, 4000, std::nullopt, std::nullopt, 4382, 80, 81}};
    s.lastFailure = CalFailure{"stalled", CalPhase::drain};

    // Absent optional fields are left out rather than written as null, and lastTick is not written
    // at all.
    const json written = calibrationObject(s);
    EXPECT_EQ(written, json::parse(R"({"phase":"soak","startedAt":1800000000.0,"phaseSince":1800000010.0,
        "soakBanked":36.5,"before":{"raw":4000,"design":4382,"cycles":87},
        "runs":[{"at":1799999995.0,"beforeRaw":3900,"afterRaw":4000,"design":4382,"cyclesBefore":80,"cyclesAfter":81}],
        "lastFailure":{"reason":"stalled","phase":"drain"}})"));
    auto read = parseCalibration(written);
    EXPECT_EQ(read.lastTick, 0) << "never stored";
    // Copied over so that the comparison covers every other field.
    read.lastTick = s.lastTick;
    EXPECT_EQ(read, s);
}

TEST(CalibrationFile, DamagedFilesStartIdleAndDamagedRunsAreDropped) {
    // Anything but an object reads as a fresh idle state.
    EXPECT_EQ(parseCalibration(json::array()), CalibrationState{});
    EXPECT_EQ(parseCalibration(json("fill")), CalibrationState{});

    // Bad fields fall back one by one: an unknown phase to idle, a non-number start to 0, and a
    // soak credit too large is bounded.
    auto s = parseCalibration(json::parse(R"({"phase":"boil","startedAt":"x","soakBanked":1e300,
        "runs":[{"at":5,"afterRaw":4100,"design":"4382"},{"afterRaw":1},7,{"at":"6"},{"at":8,"cyclesAfter":18446744073709551615}],
        "before":[1],"lastFailure":"stuck"})"));
    EXPECT_EQ(s.phase, CalPhase::idle);
    EXPECT_EQ(s.startedAt, 0);
    EXPECT_EQ(s.soakBanked, 1e15) << "bounded, so that it converts";
    EXPECT_FALSE(s.before);
    // Entries that are not objects or lack a numeric at are dropped; a kept run loses only its bad
    // fields, such as the string design.
    ASSERT_EQ(s.runs.size(), 2u);
    EXPECT_EQ(s.runs[0], (CalRun{.at = 5, .afterRaw = 4100}));
    EXPECT_EQ(s.runs[1], CalRun{.at = 8});
    EXPECT_EQ(s.lastFailure, (CalFailure{"stalled", CalPhase::idle})) << "the older plain-string form";

    // A failure object needs a reason; a missing phase reads as idle.
    EXPECT_EQ(parseCalFailure(json::parse(R"({"reason":"stalled"})")),
              (CalFailure{"stalled", CalPhase::idle}));
    EXPECT_EQ(parseCalFailure(json::parse(R"({"phase":"drain"})")), std::nullopt);
    EXPECT_EQ(parseCalFailure(json(3)), std::nullopt);
}
