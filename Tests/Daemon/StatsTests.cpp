/*
 * Tests the protected-time statistics. parseStats merges a JSON object into a StatsRecord.
 * protectedStep and wholeSeconds bound raw numbers. writeStats, readStats, statsTick and
 * resetProtectedTime move the process-wide globals to and from the stats file under the test
 * system root. File tests call startFresh first, because those functions share both the globals
 * and the file.
 */
#include "Daemon/Files/Stats.hpp"
#include "Daemon/Tick/Constants.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Platform/SysRoot.hpp"
#include "TestDir.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The service's stats path, mapped under the test system root.
fs::path statsFile() {
    return platform::systemPath(constants::statsPath);
}

// Wall-clock seconds as a double, the same unit that gStatsSince is kept in.
double nowSeconds() {
    return std::chrono::duration<double>(platform::clock::now().time_since_epoch()).count();
}

// The globals as a fresh service holds them before reading the file.
void startFresh(double startedAt) {
    // Each global gets the value a freshly started service holds, so readStats can be seen to
    // overwrite or keep it.
    gProtectedSeconds = 0;
    gStatsSince = startedAt;
    gTopUpSince = 0;
    gAtLimit.reset();
    gNativeBefore.reset();
    gPurged = false;
    // Removing the directory ensures no earlier test's stats file is read.
    fs::remove_all(statsFile().parent_path());
    fs::create_directories(statsFile().parent_path());
}

// A key is taken only when its JSON type fits; otherwise start's value stays. A string "1200" is
// ignored, protectedSeconds is bounded to between 0 and 1e15, and nativeBefore must be an integer.
// An unsigned value past the int64 range is expected to come out as 1 << 20.
TEST(ParseStats, TakesEachKeyOfAFittingTypeAndBoundsDamage) {
    // start stands for the in-memory values before the parse; since 5000 shows which keys were
    // left alone.
    const StatsRecord start{
        .protectedSeconds = 0, .since = 5000, .topUpSince = 0, .atLimit = {}, .nativeBefore = {}};
    struct Case {
        const char* json;
        double protectedSeconds;
        double since;
        std::optional<bool> atLimit;
        std::optional<std::int64_t> nativeBefore;
    };
    const Case cases[] = {
        {R"({"protectedSeconds":1200,"since":1000})", 1200, 1000, {}, {}},
        {R"({"protectedSeconds":12.5})", 12.5, 5000, {}, {}},
        {R"({"protectedSeconds":"1200","since":"1000"})", 0, 5000, {}, {}},
        {R"({"protectedSeconds":1e300})", 1e15, 5000, {}, {}},
        {R"({"protectedSeconds":-40})", 0, 5000, {}, {}},
        {R"({"atLimit":true,"nativeBefore":85})", 0, 5000, true, 85},
        {R"({"atLimit":false,"nativeBefore":100})", 0, 5000, false, 100},
        {R"({"atLimit":"yes","nativeBefore":85.5})", 0, 5000, {}, {}},
        {R"({"nativeBefore":18446744073709551615})", 0, 5000, {}, std::int64_t{1} << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        StatsRecord r = parseStats(json::parse(c.json), start);
        EXPECT_EQ(r.protectedSeconds, c.protectedSeconds);
        EXPECT_EQ(r.since, c.since);
        EXPECT_EQ(r.topUpSince, 0);
        EXPECT_EQ(r.atLimit, c.atLimit);
        EXPECT_EQ(r.nativeBefore, c.nativeBefore);
    }
}

// The elapsed time is clamped to between 0 and 60 seconds: 180 adds 60, negatives add 0, NaN adds
// 0 and infinity adds 60.
TEST(ProtectedStep, CountsTheGapUpToAMinuteAndNeverBackwards) {
    const std::pair<double, double> cases[] = {
        {20, 20},
        {59.5, 59.5},
        {180, 60},
        {0, 0},
        {-30, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 60},
    };
    for (auto [elapsed, added] : cases)
        EXPECT_EQ(protectedStep(elapsed), added) << elapsed;
}

// The fraction is truncated, not rounded. Anything above 1e15, infinity included, becomes 1e15,
// and NaN becomes 0.
TEST(WholeSeconds, DropsTheFractionAndBoundsWhatCannotBeAnInteger) {
    const std::pair<double, std::int64_t> cases[] = {
        {59.9, 59},
        {0, 0},
        {1e300, 1'000'000'000'000'000},
        {std::numeric_limits<double>::infinity(), 1'000'000'000'000'000},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (auto [seconds, whole] : cases)
        EXPECT_EQ(wholeSeconds(seconds), whole) << seconds;
}

// The written file truncates 1200.7 to 1200, keeps since and topUpSince as floats, writes atLimit
// as false even though gAtLimit is empty, and omits nativeBefore while it is unset. The keys come
// out sorted.
TEST(StatsFile, CountersSurviveARestart) {
    startFresh(1000);
    gProtectedSeconds = 1200.7;
    gTopUpSince = 1500;
    writeStats();
    EXPECT_EQ(slurp(statsFile()),
              R"({"atLimit":false,"protectedSeconds":1200,"since":1000.0,"topUpSince":1500.0})");

    // The next process starts with its own values, then reads the file.
    gProtectedSeconds = 0;
    gStatsSince = 2000;
    gTopUpSince = 0;
    gNativeBefore = 70;
    // Values from the file replace the process's own; nativeBefore, absent from the file, clears
    // the 70.
    readStats();
    EXPECT_EQ(gProtectedSeconds, 1200);
    EXPECT_EQ(gStatsSince, 1000);
    EXPECT_EQ(gTopUpSince, 1500);
    EXPECT_EQ(gAtLimit, false);
    EXPECT_EQ(gNativeBefore, std::nullopt);

    // Once set, nativeBefore is written.
    gNativeBefore = 90;
    writeStats();
    EXPECT_EQ(json::parse(slurp(statsFile()))["nativeBefore"], 90);
}

// Empty text, a non-object and truncated JSON each leave the fresh values in place. The since of
// 1000 that precedes the break is not taken either, so the whole file is discarded. A missing file
// also keeps since at 2000.
TEST(StatsFile, AMissingOrDamagedFileStartsFresh) {
    for (const char* content :
         {"", "[1]", R"({"protectedSeconds":)", R"({"since":1000,"protectedSeconds":)"}) {
        SCOPED_TRACE(content);
        startFresh(2000);
        spit(statsFile(), content);
        readStats();
        EXPECT_EQ(gProtectedSeconds, 0);
        EXPECT_EQ(gStatsSince, 2000);
    }
    startFresh(2000);
    readStats();
    EXPECT_EQ(gStatsSince, 2000);
}

// Each tick adds protectedStep of the time since gLastStatsTick: 3 minutes adds 60, then 20 s
// brings the total to about 80. A tick that is not protecting adds nothing and writes no file, but
// it still moves the last-tick time, so the next protecting tick adds almost nothing.
TEST(StatsTick, CountsOnlyWhileProtectingAndAtMostAMinuteAGap) {
    startFresh(1000);
    gLastStatsTick = platform::clock::now() - std::chrono::minutes(3);
    statsTick(true);
    EXPECT_EQ(gProtectedSeconds, 60);
    EXPECT_EQ(json::parse(slurp(statsFile()))["protectedSeconds"], 60);

    gLastStatsTick = platform::clock::now() - std::chrono::seconds(20);
    statsTick(true);
    EXPECT_NEAR(gProtectedSeconds, 80, 1);

    fs::remove(statsFile());
    gLastStatsTick = platform::clock::now() - std::chrono::seconds(20);
    statsTick(false);
    EXPECT_NEAR(gProtectedSeconds, 80, 1);
    EXPECT_FALSE(fs::exists(statsFile()));
    // The interval just passed was not protecting: it is not counted later either.
    statsTick(true);
    EXPECT_NEAR(gProtectedSeconds, 80, 1);
}

// Zeroes the counter, moves since to the present and writes both to the file.
TEST(StatsReset, StartsTheCountAgainNow) {
    startFresh(1000);
    gProtectedSeconds = 1200;
    double before = nowSeconds();
    resetProtectedTime();
    EXPECT_EQ(gProtectedSeconds, 0);
    EXPECT_GE(gStatsSince, before);
    json written = json::parse(slurp(statsFile()));
    EXPECT_EQ(written["protectedSeconds"], 0);
    EXPECT_EQ(written["since"], gStatsSince);
}

// With gPurged set, none of writeStats, statsTick or resetProtectedTime creates the file.
TEST(StatsFile, NothingIsWrittenOnceTheDataIsPurged) {
    startFresh(1000);
    gPurged = true;
    writeStats();
    statsTick(true);
    resetProtectedTime();
    gPurged = false;
    EXPECT_FALSE(fs::exists(statsFile()));
}

} // namespace
