#include "Daemon/Startup/MacTimer.hpp"
#include "OwnProcess.hpp"
#include "Platform/Clock.hpp"
#include "Platform/SysRoot.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <uv.h>

namespace clk = platform::clock;
using namespace std::chrono_literals;

namespace {

bool publishSpeed(double speed, bool paused = false) {
    const long long real = clk::realMonotonicNs();
    return clk::publish({speed, real, real, real, false, paused});
}

// The clock's watch lives as long as the process, and so does its loop.
uv_loop_t* macLoop() {
    static uv_loop_t loop;
    static const bool ready = [] {
        std::filesystem::create_directories(platform::systemPath("/var/run"));
        return publishSpeed(1) && uv_loop_init(&loop) == 0;
    }();
    EXPECT_TRUE(ready);
    if (ready) MacTimer::followTheMacsClock(&loop);
    return &loop;
}

void hearTheClock(uv_loop_t* loop) {
    for (int pass = 0; pass < 10; ++pass) // whatever the watch has to say
        uv_run(loop, UV_RUN_NOWAIT);
}

// A run of ten of the Mac's seconds, taken at the clock's present speed.
struct TenSeconds {
    MacTimer timer;
    explicit TenSeconds(uv_loop_t* loop) {
        EXPECT_TRUE(timer.init(loop));
        timer.arm(10s, [](uv_timer_t*) {});
    }
    uint64_t dueInMs() const { return uv_timer_get_due_in(timer.get()); }
    bool pending() const { return uv_is_active(reinterpret_cast<const uv_handle_t*>(timer.get())); }
};

TEST(MacTimer, EachRunKeepsTheLengthOfItsMacSecondsAcrossAChangeOfSpeed) {
    if (tovrin::test::ranInOwnProcess()) return;
    uv_loop_t* loop = macLoop();
    ASSERT_TRUE(publishSpeed(10));
    hearTheClock(loop);

    TenSeconds before(loop); // one real second
    EXPECT_LE(before.dueInMs(), 1000u);
    ASSERT_TRUE(publishSpeed(1));
    // Armed once the clock has slowed down, before the loop hears of it:
    // already counted at the new speed.
    TenSeconds after(loop);
    hearTheClock(loop);

    // Ten real seconds each, less what the test took meanwhile.
    EXPECT_GT(before.dueInMs(), 8000u);
    EXPECT_LE(before.dueInMs(), 10000u);
    EXPECT_GT(after.dueInMs(), 8000u);
    EXPECT_LE(after.dueInMs(), 10000u) << "rescaled from a speed it was never counted at";
}

TEST(MacTimer, ARunWaitsWhileTheClockIsPausedAndKeepsWhatWasLeftOfIt) {
    // The loop's watch of the published clock is the process's own: each test starts from none.
    if (tovrin::test::ranInOwnProcess()) return;
    uv_loop_t* loop = macLoop();
    ASSERT_TRUE(publishSpeed(10));
    hearTheClock(loop);

    TenSeconds before(loop); // one real second, of which the pause keeps what is left
    ASSERT_TRUE(publishSpeed(10, true));
    hearTheClock(loop);
    EXPECT_FALSE(before.pending());
    TenSeconds during(loop); // armed at the paused instant: all ten seconds wait
    EXPECT_FALSE(during.pending());

    ASSERT_TRUE(publishSpeed(1));
    hearTheClock(loop);
    ASSERT_TRUE(before.pending());
    ASSERT_TRUE(during.pending());
    // Ten real seconds each, less what ran before the pause (at ten times real speed) and after it.
    EXPECT_GT(before.dueInMs(), 5000u);
    EXPECT_LE(before.dueInMs(), 10000u);
    EXPECT_GT(during.dueInMs(), 9000u);
    EXPECT_LE(during.dueInMs(), 10000u);
}

} // namespace
