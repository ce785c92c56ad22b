/*
 * Tests HistoryAnalysis::report, which turns one day's timed battery samples into minute sums,
 * charge stops, throughput, extremes, a capped stress score and headline text. It also tests the
 * duration and summaryLine formatting built on that report. Each test builds samples with the `at`
 * helper, called here as minute offset, percentage, then optionally charge word, adapter flag and
 * temperature. Each report call passes a fixed day and a thermal limit. Table cases print their
 * label on failure, so the message names the rule that broke.
 */
#include "Logic/Analysis/DayReport.hpp"
#include "Samples.hpp"

#include <gtest/gtest.h>

using namespace app;
using app::test::at;
using app::test::now;
using HistoryAnalysis::report;
using W = ChargeWord;

// The empty report still echoes the requested day. A single sample fills min, max and temperature
// and counts one recorded minute, but it spends no minute at full because no later sample closes
// its interval.
TEST(DayAnalysis, AnEmptyListAndASingleSample) {
    const auto empty = report({}, now, 40);
    EXPECT_EQ(empty.stress.score, 0);
    EXPECT_EQ(empty.recordedMinutes, 0);
    EXPECT_EQ(empty.cyclesUsed, 0);
    EXPECT_FALSE(empty.maxTemp || empty.maxTempDate || empty.minPct || empty.maxPct);
    EXPECT_EQ(empty.headline(), "Not enough readings yet");
    EXPECT_EQ(empty.day, now);

    const auto one = report({at(0, 100, W::hold, true, 36)}, now, 40);
    EXPECT_EQ(one.stress.atFullMinutes, 0);
    EXPECT_EQ(one.recordedMinutes, 1);
    EXPECT_EQ(one.minPct, 100);
    EXPECT_EQ(one.maxPct, 100);
    EXPECT_EQ(one.maxTemp, 36);
    EXPECT_EQ(one.headline(), "Not enough readings yet");
}

// Each sample's state is credited for the gap to the next sample, at most ten minutes; the last
// sample adds nothing. The sum is truncated only once: 9.9 + 9.9 + 10 (10.1 capped) = 29.8 gives
// 29. Full means exactly 100 %, deep is 20 % or less, and hot is 35.0 °C or more. Capped is hold
// or discharge while on the adapter: 6 + 2 = 8.
TEST(DayAnalysis, MinuteSumsCountEachSampleUntilTheNextAtMostTenMinutes) {
    struct Case {
        const char* what;
        std::vector<HistorySample> samples;
        std::int64_t full, hot, deep, capped;
    };
    const Case cases[] = {
        {"five minutes at full", {at(0, 100), at(5, 100)}, 5, 0, 0, 0},
        {"a three-hour pause counts ten", {at(0, 100), at(180, 100)}, 10, 0, 0, 0},
        {"20 % is deep, 21 % is not", {at(0, 20), at(3, 21), at(7, 21)}, 0, 0, 3, 0},
        {"99 % is not full", {at(0, 99), at(5, 99)}, 0, 0, 0, 0},
        {"35.0 °C is hot, 34.9 °C is not",
         {at(0, 50, W::allow, false, 35.0), at(4, 50, W::allow, false, 34.9), at(9, 50)},
         0,
         4,
         0,
         0},
        {"held on the adapter",
         {at(0, 80, W::hold, true), at(6, 80, W::discharge, true), at(8, 80)},
         0,
         0,
         0,
         8},
        {"held off the adapter is not capped", {at(0, 80, W::hold, false), at(6, 80)}, 0, 0, 0, 0},
        {"29 min 54 s truncates", {at(0, 100), at(9.9, 100), at(19.8, 100), at(29.9, 100)}, 29, 0, 0, 0},
        // A clock set back, or lines out of order, subtract nothing.
        {"a step back in time",
         {at(60, 100, W::hold, true, 36), at(0, 100, W::hold, true, 36), at(5, 100)},
         5,
         5,
         0,
         5},
    };
    // In the step back, the 60→0 gap is negative and adds nothing. Only 0→5 counts, as full, hot
    // and capped at once.
    for (const auto& c : cases) {
        const auto r = report(c.samples, now, 40);
        EXPECT_EQ(r.stress.atFullMinutes, c.full) << c.what;
        EXPECT_EQ(r.stress.hotMinutes, c.hot) << c.what;
        EXPECT_EQ(r.stress.deepMinutes, c.deep) << c.what;
        EXPECT_EQ(r.cappedMinutes, c.capped) << c.what;
    }
    // Twenty-nine minutes at full is still under whatever counts as stressful, so the headline
    // stays easy.
    EXPECT_EQ(report({at(0, 100), at(29.9, 100)}, now, 40).headline(), "An easy day for the battery");
}

// Throughput adds only rises: 50→53 gives 3 and 52→60 gives 8, so 11 in all, and cyclesUsed is 11
// / 100. The peak of 36.0 occurs at minutes 1 and 3, and the date kept is the first one.
// recordedMinutes spans 0 to 5.
TEST(DayAnalysis, StopsThroughputAndPeak) {
    const auto r =
        report({at(0, 50, W::hold, true, 30.0), at(1, 53, W::allow, true, 36.0), at(2, 52, W::hold, true),
                at(3, 52, W::hold, true, 36.0), at(4, 60, W::allow, true), at(5, 60, W::discharge, true)},
               now, 40);
    EXPECT_EQ(r.chargeStops, 1);
    EXPECT_EQ(r.stress.throughput, 11);
    EXPECT_DOUBLE_EQ(r.cyclesUsed, 0.11);
    EXPECT_EQ(r.maxTemp, 36.0);
    EXPECT_EQ(r.maxTempDate, at(1, 0).date);
    EXPECT_EQ(r.minPct, 50);
    EXPECT_EQ(r.maxPct, 60);
    EXPECT_EQ(r.recordedMinutes, 5);
}

// Each term is checked alone. 100 minutes at full scores 12.5, rounded up to 13. A peak at or
// above thermalLimit adds 8, and the 63 rises score 8 with limit 99, so no heat term applies. The
// combined case is clamped to 100.
TEST(DayAnalysis, StressScoreTermsAndItsCap) {
    struct Case {
        const char* what;
        std::vector<HistorySample> samples;
        int thermalLimit;
        std::int64_t score;
    };
    // The six hours full and hot, the 90 deep minutes and the 200 points of rises from alternating
    // 0 and 100 together exceed 100.
    std::vector<HistorySample> everything;
    for (int i = 0; i <= 36; ++i)
        everything.push_back(at(i * 10, 100, W::allow, false, 41)); // 6 h full and hot
    for (int i = 0; i <= 9; ++i)
        everything.push_back(at(370 + i * 10, 10)); // 90 min deep
    for (int i = 0; i < 5; ++i)
        everything.push_back(at(470 + i, i % 2 ? 100 : 0)); // rises well past 125
    // 126 samples alternate 50 and 51 a hundredth of a minute apart. The odd indices 1 to 125 give
    // 63 one-point rises, with no time worth counting at full.
    std::vector<HistorySample> rises;
    for (int i = 0; i <= 125; ++i)
        rises.push_back(at(i * 0.01, 50 + (i % 2))); // 63 points of rises
    const Case cases[] = {
        {"100 minutes at full: 12.5 rounds to 13",
         {at(0, 100), at(10, 100), at(20, 100), at(30, 100), at(40, 100), at(50, 100), at(60, 100),
          at(70, 100), at(80, 100), at(90, 100), at(100, 50)},
         40,
         13},
        {"a peak exactly at the threshold adds 8", {at(0, 50, W::allow, false, 40.0), at(1, 50)}, 40, 8},
        {"a peak below it adds nothing", {at(0, 50, W::allow, false, 39.9), at(1, 50)}, 40, 0},
        {"63 points of rises", rises, 99, 8},
        {"everything caps at 100", everything, 40, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(report(c.samples, now, c.thermalLimit).stress.score, c.score) << c.what;
    const auto r = report({at(0, 50, W::allow, false, 40.0), at(1, 50)}, now, 40);
    EXPECT_EQ(r.headline(), "A hot day for the battery");
}

// The fifth step of 125 is set back to 100 so that each value stays a percentage. Steps 0→100 give
// 100, and the drop to 0 followed by +25 brings the total to 125. The spans are fractions of a
// minute and the limit is 99, so the score of 15 comes from throughput alone.
TEST(DayAnalysis, ARiseOf125PointsIsACycleAndAQuarterAnd15Points) {
    std::vector<HistorySample> samples{at(0, 0)};
    for (int i = 1; i <= 5; ++i)
        samples.push_back(at(i * 0.001, 25 * i)); // 0 → 125 in five steps
    samples.back().pct = 100;
    samples.push_back(at(0.01, 0));
    samples.push_back(at(0.011, 25));
    const auto r = report(samples, now, 99);
    EXPECT_EQ(r.stress.throughput, 125);
    EXPECT_DOUBLE_EQ(r.cyclesUsed, 1.25);
    EXPECT_EQ(r.stress.score, 15);
}

// The second stamp lies very far ahead. Its gap still counts only the ten-minute cap, and the
// minute arithmetic must keep recordedMinutes positive.
TEST(DayAnalysis, FarFlungTimeStampsDoNotOverflow) {
    const auto r = report({at(0, 100), test::at((1e11 - 1773446400) / 60, 100)}, now, 40);
    EXPECT_EQ(r.stress.atFullMinutes, 10);
    EXPECT_GT(r.recordedMinutes, 0);
}

// Under an hour prints "N min", whole hours print "Nh", and the rest prints both: 125 gives "2h 5
// min".
TEST(DayAnalysis, Durations) {
    const std::pair<std::int64_t, const char*> cases[] = {{0, "0 min"}, {45, "45 min"},   {59, "59 min"},
                                                          {60, "1h"},   {61, "1h 1 min"}, {125, "2h 5 min"},
                                                          {180, "3h"}};
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(HistoryAnalysis::duration(minutes), text) << minutes;
}

// A single sample gives the just-started text. Otherwise the line starts with Good, Hot or Worth
// watching and gives the minutes at 100 %, with zero written "0h". A hot day appends the peak
// rounded to one decimal, so 41.46 shows as 41.5. The held-at-limit sentence appears at 6 capped
// minutes but not at 5.
TEST(DayAnalysis, SummaryLines) {
    struct Case {
        std::vector<HistorySample> samples;
        const char* text;
    };
    const Case cases[] = {
        {{at(0, 50)},
         "The history has only just started. Today's summary appears as soon as there are a few hours of "
         "readings."},
        {{at(0, 50), at(5, 50)}, "Good day: 0h spent at 100%."},
        {{at(0, 100, W::allow, false, 41.46), at(10, 100), at(20, 80)},
         "Hot day: 20 min spent at 100%, peak temperature 41.5 °C."},
        {{at(0, 100), at(10, 100), at(20, 100), at(30, 80, W::hold, true), at(35, 80)},
         "Worth watching: 30 min spent at 100%."},
        {{at(0, 80, W::hold, true), at(5, 80)}, "Good day: 0h spent at 100%."},
        {{at(0, 80, W::hold, true), at(6, 80)},
         "Good day: 0h spent at 100%. Tovrin held the charge at your limit for 6 min."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistoryAnalysis::summaryLine(report(c.samples, now, 40)), c.text) << c.text;
}
