#include "MacSimFixture.hpp"
#include "StartTime.hpp"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {

using namespace tovrin::test;

// Local times are read in a zone with summer time (from the last Sunday of March).
class MacSimStart : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("TZ", "Europe/Paris", 1);
        ::tzset();
    }
};

double seconds(platform::clock::WallTime time) {
    return platform::clock::secondsSince1970(time);
}

TEST_F(MacSimStart, TimesAreReadAsIso8601) {
    struct Case {
        const char* text;
        std::optional<double> seconds; // since 1970
    };
    const Case cases[] = {
        {"2026-03-14T15:00", 1773496800}, // 14:00 UTC: Paris is an hour ahead in winter
        {"2026-03-14T15:00:30", 1773496830},
        {"2026-07-01T12:00", 1782900000}, // two hours ahead in summer
        {"2026-03-14T15:00Z", 1773500400},
        {"2026-03-14T15:00:00+09:00", 1773468000},
        {"2026-03-14T15:00-03:30", 1773513000},
        {"2028-02-29T00:00Z", 1835395200},  // a leap day
        {"2026-03-29T02:30", std::nullopt}, // the hour the clocks skip in Paris
        {"2026-02-29T12:00", std::nullopt},
        {"2026-13-01T00:00", std::nullopt},
        {"2026-03-14T24:00", std::nullopt},
        {"2026-03-14T15:60", std::nullopt},
        {"2026-03-14T15:00:60", std::nullopt},
        {"2026-03-14 15:00", std::nullopt},
        {"2026-3-14T15:00", std::nullopt},
        {"2026-03-14", std::nullopt},
        {"2026-03-14T15:00+9", std::nullopt},
        {"2026-03-14T15:00+09:00:00", std::nullopt},
        {"2026-03-14T15:00ZZ", std::nullopt},
        {"2026-03-14T15:00 ", std::nullopt},
        {"1969-12-31T23:59Z", std::nullopt}, // before the clock's epoch
        {"2100-01-01T00:00Z", std::nullopt}, // beyond 64-bit nanoseconds
        {"", std::nullopt},
        {"tomorrow", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = macsim::startTime(c.text);
        EXPECT_EQ(read ? std::optional(seconds(*read)) : std::nullopt, c.seconds) << c.text;
    }
}

// The Mac's clock starts at the time given, runs on at its speed from there,
// and a restarted Mac given an earlier start carries on instead of going back.
TEST_F(MacSimStart, TheClockStartsThereAndARestartNeverGoesBack) {
    constexpr double start = 1773500400; // 2026-03-14 15:00 UTC
    constexpr double speed = 60;
    double reached = 0;
    {
        const auto before = std::chrono::steady_clock::now();
        MacSim mac("single-key", speed, {"--start", "2026-03-14T15:00Z"});
        ASSERT_TRUE(mac.running()) << mac.error();
        reached = mac.status().value("time", 0.0);
        const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        EXPECT_GE(reached, start);
        EXPECT_LE(reached, start + speed * real);
        EXPECT_GE(seconds(platform::clock::now()), reached); // what every client of the Mac reads
    }
    MacSim again("single-key", speed, {"--start", "2026-03-14T09:00Z"});
    ASSERT_TRUE(again.running()) << again.error();
    EXPECT_GE(again.status().value("time", 0.0), reached);
}

TEST_F(MacSimStart, AStartItCannotReadIsRefused) {
    const auto result = runProgram(binary("TOVRIN_MACSIM"), {"serve", "--start", "2026-03-14"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("bad argument \"--start\""), std::string::npos) << result.err;
}

} // namespace
