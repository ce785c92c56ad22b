// The tick run in this process against the simulated Mac, for the passes that
// end early: what they must leave untouched.
#include "ChargeService.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Daemon/Tick/Tick.hpp"
#include "OwnProcess.hpp"
#include "Shared/SMC/SMC.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using tovrin::test::Json;

// The service's globals are one service's, as in its own process: each test runs in
// a process of its own when the program runs whole.
struct TickPass : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(mac.running()) << mac.error();
        ChargeService::writeConfig({{"limit", 80}});
        gConfigPath = "/Library/Application Support/Tovrin/config.json";
        ASSERT_EQ(smc::SMCOpen(gConn), platform::kIOReturnSuccess);
        auto detected = ChargeGate::detect(false);
        ASSERT_TRUE(std::holds_alternative<ChargeGate>(detected));
        gGate = std::get<ChargeGate>(detected);
        dischargeSupported = true;
    }
    void TearDown() override {
        smc::SMCClose(gConn);
        gConn = 0;
        gGate.reset();
    }
    static bool published() { return std::filesystem::exists(ChargeService::dataDir() / "status.json"); }

    tovrin::test::MacSim mac{"single-key", 1, {"--percent", "85"}};
};

TEST_F(TickPass, ASleepJustAnnouncedWaitsThenAStaleOneIsDropped) {
    if (tovrin::test::ranInOwnProcess()) return;
    gSleepPendingSince = platform::clock::now() - 10s;
    evaluate();
    EXPECT_FALSE(published());
    EXPECT_EQ(gState, ChargeState::allow);
    EXPECT_EQ(mac.key("CHTE"), "00000000");

    gSleepPendingSince = platform::clock::now() - 31s; // the sleep never came
    evaluate();
    EXPECT_EQ(gSleepPendingSince, std::nullopt);
    EXPECT_TRUE(published());
    EXPECT_EQ(gState, ChargeState::hold);
    EXPECT_EQ(mac.key("CHTE"), "01000000");
}

TEST_F(TickPass, PassiveServiceTouchesNothing) {
    if (tovrin::test::ranInOwnProcess()) return;
    for (bool* passive : {&gDormant, &gReleased}) {
        *passive = true;
        evaluate();
        *passive = false;
    }
    EXPECT_FALSE(published());
    EXPECT_EQ(mac.key("CHTE"), "00000000");
    EXPECT_EQ(gLastPct, 0);
    evaluate();
    EXPECT_EQ(gLastPct, 85);
}

} // namespace
