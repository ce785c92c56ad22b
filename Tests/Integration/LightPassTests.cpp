// The MagSafe light driven from this process against the simulated Mac: what
// is read and written for each mode, and what never is.
#include "ChargeService.hpp"
#include "Daemon/Light/MagSafeLight.hpp"
#include "Daemon/Startup/ServiceLoop.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "OwnProcess.hpp"
#include "Shared/SMC/SMC.hpp"

#include <gtest/gtest.h>

namespace {

using tovrin::test::Json;
using tovrin::test::MacSim;
using namespace constants;

// The service's globals are one service's, as in its own process: each test runs in
// a process of its own when the program runs whole.
struct LightPass : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(mac.running()) << mac.error();
        ASSERT_EQ(smc::SMCOpen(gConn), platform::kIOReturnSuccess);
        auto detected = ChargeGate::detect(false);
        ASSERT_TRUE(std::holds_alternative<ChargeGate>(detected));
        gGate = std::get<ChargeGate>(detected);
        gLedSupported = true;
    }
    void TearDown() override {
        gBlinkTimer.reset();
        uv_run(ServiceLoop::loop(), UV_RUN_NOWAIT); // lets the closed timer go
        smc::SMCClose(gConn);
        gConn = 0;
        gGate.reset();
    }
    // The light's writes so far.
    std::vector<std::string> lightWrites() {
        std::vector<std::string> values;
        for (const auto& w : mac.writes())
            if (w["key"] == "ACLC") values.push_back(w["bytes"]);
        return values;
    }
    static std::string log() { return ChargeService::log(); }

    MacSim mac{"single-key", 1};
};

TEST_F(LightPass, EachSteadyModeIsWrittenOnceAndThenOnlyRead) {
    if (tovrin::test::ranInOwnProcess()) return;
    struct Step {
        LedMode mode;
        const char* shown;
    } steps[] = {{LedMode::green, "03"},
                 {LedMode::green, "03"},
                 {LedMode::orange, "04"},
                 {LedMode::system, "00"},
                 {LedMode::system, "00"}};
    for (const auto& step : steps) {
        gMode = step.mode;
        showLightMode(step.mode);
        EXPECT_EQ(mac.key("ACLC"), step.shown) << name(step.mode);
        EXPECT_FALSE(gBlinkTimer);
    }
    EXPECT_EQ(lightWrites(), (std::vector<std::string>{"03", "04", "00"}));
    EXPECT_EQ(log().find("LED"), std::string::npos);
}

TEST_F(LightPass, MacOSTakingTheLightBackIsSaidOnceAndRewrittenEachTime) {
    if (tovrin::test::ranInOwnProcess()) return;
    setLED(LED_GREEN);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(writeKey("ACLC", {LED_ORANGE})); // macOS's own colour
        setLED(LED_GREEN);
        EXPECT_EQ(mac.key("ACLC"), "03");
    }
    EXPECT_EQ(ChargeService::count(log(), "⚠️ LED reprise par le système — Tovrin la remet à 3"), 1)
        << log();

    // Once it matched again, a new take-back is said again.
    setLED(LED_GREEN);
    ASSERT_TRUE(writeKey("ACLC", {LED_SYSTEM}));
    setLED(LED_GREEN);
    EXPECT_EQ(ChargeService::count(log(), "LED reprise par le système"), 2);
}

TEST_F(LightPass, WithoutTheKeyNothingIsReadWrittenOrTimed) {
    if (tovrin::test::ranInOwnProcess()) return;
    gLedSupported = false;
    for (auto mode : {LedMode::green, LedMode::orange, LedMode::system, LedMode::blink}) {
        gMode = mode;
        showLightMode(mode);
        ledTick();
        EXPECT_FALSE(gBlinkTimer) << name(mode);
    }
    EXPECT_TRUE(lightWrites().empty());
}

TEST_F(LightPass, TheBlinkTimerLivesExactlyWhileBlinking) {
    if (tovrin::test::ranInOwnProcess()) return;
    gMode = LedMode::blink;
    showLightMode(LedMode::blink);
    ASSERT_TRUE(gBlinkTimer);
    EXPECT_TRUE(lightWrites().empty()); // the steps write, not the tick

    ledTick();
    EXPECT_EQ(mac.key("ACLC"), "03");
    gLastBlink = platform::clock::now() - std::chrono::seconds(3);
    ledTick();
    EXPECT_EQ(mac.key("ACLC"), "01");
    ledTick(); // too soon
    EXPECT_EQ(lightWrites().size(), 2u);
    EXPECT_EQ(log().find("LED reprise"), std::string::npos); // the alternation is no take-back

    gMode = LedMode::green;
    showLightMode(LedMode::green);
    EXPECT_FALSE(gBlinkTimer);
    EXPECT_EQ(mac.key("ACLC"), "03");
}

TEST_F(LightPass, APassiveServiceHandsTheLightBackAndNeverBlinksAgain) {
    if (tovrin::test::ranInOwnProcess()) return;
    for (bool* passive : {&gDormant, &gReleased}) {
        gMode = LedMode::blink;
        showLightMode(LedMode::blink);
        gLastBlink = distantPast;
        ledTick();
        ASSERT_TRUE(gBlinkTimer);
        ASSERT_NE(mac.key("ACLC"), "00");

        // The next step finds the service passive.
        *passive = true;
        ledTick();
        EXPECT_FALSE(gBlinkTimer);
        EXPECT_EQ(gMode, LedMode::system);
        EXPECT_EQ(mac.key("ACLC"), "00");

        // Nothing starts it again while passive.
        gMode = LedMode::blink;
        gLastBlink = distantPast;
        syncBlinkTimer();
        EXPECT_FALSE(gBlinkTimer);
        const auto writes = lightWrites().size();
        ledTick();
        EXPECT_EQ(lightWrites().size(), writes + 1); // the hand-back said again, nothing green
        EXPECT_EQ(mac.key("ACLC"), "00");
        *passive = false;
    }
}

TEST_F(LightPass, OnTheNativeLimitTheHandedBackLightIsLeftAlone) {
    if (tovrin::test::ranInOwnProcess()) return;
    gGate->mechanism = ChargeGate::Mechanism::nativeLimit;
    ASSERT_TRUE(writeKey("ACLC", {LED_GREEN}));
    const auto before = lightWrites().size();
    setLED(LED_SYSTEM);
    setLED(LED_SYSTEM);
    ASSERT_TRUE(writeKey("ACLC", {LED_GREEN})); // whatever macOS does with it from now on
    setLED(LED_SYSTEM);
    EXPECT_EQ(lightWrites().size(), before + 2);
    EXPECT_EQ(mac.key("ACLC"), "03");
}

} // namespace
