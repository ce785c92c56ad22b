/*
 * Tests for platform::clock. Anchor maps a real monotonic nanosecond reading to a wall time and an
 * uptime that advance at its speed; asleep stops only uptime, paused stops both, and an optional
 * stopWallNs halts both once wall time reaches it. encode and decode convert an Anchor to and from
 * text, and decode refuses malformed or out-of-range values. The process-wide readers (speed, now,
 * uptime, realDuration, sleepFor) follow the anchor file that publish writes under
 * systemPath("/var/run") and fall back to real time at speed 1 when it is absent. Tests that
 * publish remove the file again so later tests read real time.
 */
#include "Platform/Clock.hpp"
#include "Platform/SysRoot.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace clk = platform::clock;
using namespace std::chrono_literals;

namespace {

// One second in nanoseconds, the unit of every Anchor field whose name ends in Ns.
constexpr long long second = 1'000'000'000LL;

TEST(Clock, AnchorRunsAtItsSpeedUptimeStopsInSleepAndBothStopWhilePaused) {
    // Fields in order: speed 60, real anchor 100 s, wall anchor 1,000,000 s, uptime anchor 50 s,
    // not asleep. One real second past the anchor is 60 Mac seconds, so wall time reaches
    // 1,000,060.
    clk::Anchor a{60.0, 100 * second, 1'000'000 * second, 50 * second, false};
    EXPECT_EQ(a.wallAt(101 * second).time_since_epoch(), std::chrono::seconds(1'000'060));
    // Two real seconds times 60 adds 120 s to the uptime anchor of 50.
    EXPECT_DOUBLE_EQ(a.uptimeAt(102 * second).count(), 50.0 + 120.0);
    a.asleep = true;
    // Asleep, uptime stands at its anchor of 50 s while wall time still reaches 1,000,120.
    EXPECT_DOUBLE_EQ(a.uptimeAt(102 * second).count(), 50.0);
    EXPECT_EQ(a.wallAt(102 * second).time_since_epoch(), std::chrono::seconds(1'000'120));
    a.asleep = false;
    a.paused = true;
    // Paused, both stand at their anchors however much real time has passed.
    EXPECT_DOUBLE_EQ(a.uptimeAt(200 * second).count(), 50.0);
    EXPECT_EQ(a.wallAt(200 * second).time_since_epoch(), std::chrono::seconds(1'000'000));
}

TEST(Clock, AnchorWithAStopStandsThereAsIfPaused) {
    // The stop at wall 1,000,090 is 90 Mac seconds past the anchor, which is 90/60 = 1.5 real
    // seconds, so it is reached at real 101.5 s.
    clk::Anchor a{60.0, 100 * second, 1'000'000 * second, 50 * second, false, false, 1'000'090 * second};
    EXPECT_FALSE(a.standsAt(101 * second));
    EXPECT_EQ(a.wallAt(101 * second).time_since_epoch(), std::chrono::seconds(1'000'060));
    // A second and a half on, and any time later, it stands at the stop; uptime with it.
    for (long long real : {101'500'000'000LL, 102 * second, 1000 * second}) {
        EXPECT_TRUE(a.standsAt(real));
        EXPECT_EQ(a.wallAt(real).time_since_epoch(), std::chrono::seconds(1'000'090));
        // Uptime stops with wall time, at the same 90 seconds past its anchor.
        EXPECT_DOUBLE_EQ(a.uptimeAt(real).count(), 50.0 + 90.0);
    }
    a.asleep = true; // wall time runs to the stop while uptime stands
    EXPECT_EQ(a.wallAt(102 * second).time_since_epoch(), std::chrono::seconds(1'000'090));
    EXPECT_DOUBLE_EQ(a.uptimeAt(102 * second).count(), 50.0);
    a.stopWallNs = 999'000 * second; // a stop behind the anchor: it stands where it is
    // The stop is already behind the wall anchor, so the clock stands even at the anchor's own
    // real time.
    EXPECT_TRUE(a.standsAt(100 * second));
    EXPECT_EQ(a.wallAt(200 * second).time_since_epoch(), std::chrono::seconds(1'000'000));
}

TEST(Clock, AnchorTextRoundTripsAndRejectsNonsense) {
    // No stopWallNs is given here, and decode must give back an empty one.
    clk::Anchor a{3600.0, 1, 2, 3, true, true};
    auto back = clk::decode(clk::encode(a));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->speed, 3600.0);
    EXPECT_EQ(back->realAnchorNs, 1);
    EXPECT_TRUE(back->asleep);
    EXPECT_TRUE(back->paused);
    EXPECT_FALSE(back->stopWallNs);
    a.stopWallNs = 7;
    EXPECT_EQ(clk::decode(clk::encode(a))->stopWallNs, 7);
    // Refused texts: an empty string, an array, an object without fields, a speed of zero, a
    // negative speed, a speed of 1e300, a speed that is not a number, a wall anchor or a stop of
    // 9×10^18 ns, and a stop given as a string.
    for (const char* bad :
         {"", "[]", "{}", R"({"speed":0,"realAnchorNs":1,"wallAnchorNs":2,"uptimeAnchorNs":3})",
          R"({"speed":-5,"realAnchorNs":1,"wallAnchorNs":2,"uptimeAnchorNs":3})",
          R"({"speed":1e300,"realAnchorNs":1,"wallAnchorNs":2,"uptimeAnchorNs":3})",
          R"({"speed":"fast","realAnchorNs":1,"wallAnchorNs":2,"uptimeAnchorNs":3})",
          R"({"speed":1,"realAnchorNs":1,"wallAnchorNs":9000000000000000000,"uptimeAnchorNs":3})",
          R"({"speed":1,"realAnchorNs":1,"wallAnchorNs":2,"uptimeAnchorNs":3,"stopWallNs":9e18})",
          R"({"speed":1,"realAnchorNs":1,"wallAnchorNs":2,"uptimeAnchorNs":3,"stopWallNs":"soon"})"})
        EXPECT_FALSE(clk::decode(bad)) << bad;
}

// At real 0 the elapsed time is 3×10^18 ns, and times a speed of 1e6 it lies far outside a 64-bit
// range; the readings must neither turn negative nor step backwards.
TEST(Clock, AFarAnchorAtHighSpeedNeitherWrapsNorGoesBack) {
    // A left-over anchor from long ago, carried forward at the highest speed.
    auto a = clk::decode(
        R"({"speed":1e6,"realAnchorNs":-3000000000000000000,"wallAnchorNs":2,"uptimeAnchorNs":3})");
    ASSERT_TRUE(a);
    EXPECT_GT(a->wallAt(0).time_since_epoch().count(), 0);
    EXPECT_GT(a->uptimeAt(0).count(), 0.0);
    // One real second later must read no earlier.
    EXPECT_GE(a->wallAt(second), a->wallAt(0));
}

TEST(Clock, FollowsThePublishedAnchorAndFallsBackToRealTime) {
    std::filesystem::create_directories(platform::systemPath("/var/run"));
    // With no anchor file the reader uses real time: speed 1, durations unscaled, and now within 5
    // s of the system clock.
    std::filesystem::remove(clk::anchorFile());
    EXPECT_EQ(clk::speed(), 1.0);
    EXPECT_EQ(clk::realDuration(12s), 12000ms);
    auto realNow = std::chrono::system_clock::now();
    EXPECT_LT(std::chrono::abs(clk::now() - realNow), 5s);

    long long real = clk::realMonotonicNs();
    // The real anchor is the present, so at speed 100, 12 Mac seconds take 120 real ms and the
    // wall time starts from 42 s.
    ASSERT_TRUE(clk::publish({100.0, real, 42 * second, 7 * second, false}));
    EXPECT_EQ(clk::speed(), 100.0);
    EXPECT_EQ(clk::realDuration(12s), 120ms);
    EXPECT_GE(clk::now().time_since_epoch(), std::chrono::seconds(42));
    EXPECT_LT(clk::now().time_since_epoch(), std::chrono::seconds(42 + 100 * 60)); // within a real minute
    // Uptime counts on from its 7 s anchor.
    EXPECT_GE(clk::uptime().count(), 7.0);

    std::filesystem::remove(clk::anchorFile());
    EXPECT_EQ(clk::speed(), 1.0);
}

// Readings keep the anchor until its directory says it changed: a replacement
// of the same size, a directory removed with everything in it and made again,
// a file written in place all show at the very next reading.
TEST(Clock, EveryChangeOfTheAnchorShowsAtTheNextReading) {
    const std::filesystem::path run = platform::systemPath("/var/run");
    std::filesystem::create_directories(run);
    const long long real = clk::realMonotonicNs();
    // Two readings in a row give the same speed, and the republished anchor shows at the very next
    // reading.
    ASSERT_TRUE(clk::publish({10.0, real, 0, 0, false}));
    EXPECT_EQ(clk::speed(), 10.0);
    EXPECT_EQ(clk::speed(), 10.0);
    ASSERT_TRUE(clk::publish({20.0, real, 0, 0, false}));
    EXPECT_EQ(clk::speed(), 20.0);

    // The whole directory goes, and the reading falls back to speed 1 although the last anchor
    // read was 30.
    std::filesystem::remove_all(run);
    EXPECT_EQ(clk::speed(), 1.0);
    std::filesystem::create_directories(run);
    ASSERT_TRUE(clk::publish({30.0, real, 0, 0, false}));
    EXPECT_EQ(clk::speed(), 30.0);

    // Written in place through a truncating stream rather than through publish, the new anchor
    // must still be seen.
    std::ofstream(clk::anchorFile(), std::ios::trunc) << clk::encode({40.0, real, 0, 0, false});
    EXPECT_EQ(clk::speed(), 40.0);
    std::filesystem::remove(clk::anchorFile());
    EXPECT_EQ(clk::speed(), 1.0);
}

TEST(Clock, AWaitOnTheMacsClockLastsAsLongAsItIsPaused) {
    std::filesystem::create_directories(platform::systemPath("/var/run"));
    const long long real = clk::realMonotonicNs();
    // The last field pauses the clock at speed 100.
    ASSERT_TRUE(clk::publish({100.0, real, 42 * second, 7 * second, false, true}));
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        clk::sleepFor(1s); // ten real milliseconds at this speed, once the clock goes
        done = true;
    });
    // 200 real ms is twenty times the 10 ms a running clock needs for one Mac second at this
    // speed, so a waiter that is still blocked shows that the pause held it.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(done) << "a paused clock let a second pass";
    // The clock is published again unpaused and anchored at the present; the waiter must notice
    // and finish within about 10 real ms.
    ASSERT_TRUE(clk::publish({100.0, clk::realMonotonicNs(), 42 * second, 7 * second, false, false}));
    waiter.join();
    EXPECT_TRUE(done);
    // The wall time is at least 42 + 1, the anchor plus the second waited.
    EXPECT_GE(clk::now().time_since_epoch(), std::chrono::seconds(43));
    std::filesystem::remove(clk::anchorFile());
}

TEST(Clock, RealDurationNeverGoesNegativeOrOverflows) {
    // Negative and NaN durations give zero, and 1e300 gives a positive duration rather than one
    // that wrapped.
    EXPECT_EQ(clk::realDuration(clk::Seconds(-5)), 0ms);
    EXPECT_EQ(clk::realDuration(clk::Seconds(std::numeric_limits<double>::quiet_NaN())), 0ms);
    EXPECT_GT(clk::realDuration(clk::Seconds(1e300)), 0ms);
}

} // namespace
