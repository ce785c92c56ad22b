#include "Daemon/Startup/MacTimer.hpp"
#include "Platform/Clock.hpp"
#include "Platform/SysRoot.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <uv.h>

namespace clk = platform::clock;
using namespace std::chrono_literals;

namespace {

bool publishSpeed(double speed) {
    const long long real = clk::realMonotonicNs();
    return clk::publish({speed, real, real, real, false});
}

// A run of ten of the Mac's seconds, taken at the clock's present speed.
struct TenSeconds {
    MacTimer timer;
    explicit TenSeconds(uv_loop_t* loop) {
        EXPECT_TRUE(timer.init(loop));
        timer.arm(10s, [](uv_timer_t*) {});
    }
    uint64_t dueInMs() const { return uv_timer_get_due_in(timer.get()); }
};

TEST(MacTimer, EachRunKeepsTheLengthOfItsMacSecondsAcrossAChangeOfSpeed) {
    std::filesystem::create_directories(platform::systemPath("/var/run"));
    ASSERT_TRUE(publishSpeed(10));
    // The clock's watch lives as long as the process, and so does its loop.
    static uv_loop_t macLoop;
    uv_loop_t* loop = &macLoop;
    ASSERT_EQ(uv_loop_init(loop), 0);
    MacTimer::followTheMacsClock(loop);

    TenSeconds before(loop); // one real second
    EXPECT_LE(before.dueInMs(), 1000u);
    ASSERT_TRUE(publishSpeed(1));
    // Armed once the clock has slowed down, before the loop hears of it:
    // already counted at the new speed.
    TenSeconds after(loop);
    for (int pass = 0; pass < 10; ++pass) // whatever the watch has to say
        uv_run(loop, UV_RUN_NOWAIT);

    // Ten real seconds each, less what the test took meanwhile.
    EXPECT_GT(before.dueInMs(), 8000u);
    EXPECT_LE(before.dueInMs(), 10000u);
    EXPECT_GT(after.dueInMs(), 8000u);
    EXPECT_LE(after.dueInMs(), 10000u) << "rescaled from a speed it was never counted at";
}

} // namespace
