// The sleep and wake handler run in this process against the simulated Mac:
// the plan before sleep for each case, and the wake.
#include "ChargeService.hpp"
#include "Daemon/Sleep/SleepPlan.hpp"
#include "Daemon/Sleep/SleepWake.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "OwnProcess.hpp"
#include "Platform/ScheduledWake.hpp"
#include "Platform/SystemPower.hpp"
#include "Shared/Battery/SmartBattery.hpp"
#include "Shared/SMC/SMC.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using tovrin::test::Json;
using tovrin::test::MacSim;

// The service's globals are one service's, as in its own process: each test runs in
// a process of its own when the program runs whole.
struct SleepPass : ::testing::Test {
    // Launches the simulated Mac first (asserting it runs), then writes the config, opens the SMC
    // connection into gConn and detects the gate against that Mac, so each global the sleep code
    // reads is set before any test calls it.
    void start(const std::vector<std::string>& args, const Json& config) {
        mac = std::make_unique<MacSim>("single-key", 1, args);
        ASSERT_TRUE(mac->running()) << mac->error();
        ChargeService::writeConfig(config);
        gConfigPath = "/Library/Application Support/Tovrin/config.json";
        ASSERT_EQ(smc::SMCOpen(gConn), platform::kIOReturnSuccess);
        auto detected = ChargeGate::detect(false);
        ASSERT_TRUE(std::holds_alternative<ChargeGate>(detected));
        gGate = std::get<ChargeGate>(detected);
        dischargeSupported = true;
    }
    // Cancels any scheduled wake while the connection is still open, then closes it and clears
    // gConn and gGate; the loop test below also calls this between cases, so each case starts from
    // cleared globals.
    void TearDown() override {
        cancelScheduledWake();
        smc::SMCClose(gConn);
        gConn = 0;
        gGate.reset();
    }
    // Counts every write the simulated Mac has recorded; tests compare it before and after a plan
    // to show that nothing was written.
    std::size_t writes() { return mac->writes().size(); }
    static std::string log() { return ChargeService::log(); }

    std::unique_ptr<MacSim> mac;
};

TEST_F(SleepPass, InsideTheBandTheGateClosesForTheNight) {
    // Returns early when ranInOwnProcess() is true, so the body runs only when it returns false.
    if (tovrin::test::ranInOwnProcess()) return;
    // With limit 80 and hysteresis 5 the band is 75–80%, so 78% lies inside it and the plan closes
    // the gate.
    start({"--percent", "78"}, {{"limit", 80}, {"hysteresis", 5}});
    prepareForSleep();
    EXPECT_EQ(gState, ChargeState::hold);
    EXPECT_EQ(mac->key("CHTE"), "01000000");
    EXPECT_NE(log().find("veille à 78% — grille fermée pour la nuit (plage 75–80%)"), std::string::npos)
        << log();
    // Inside the band no wake is needed, since the hold already stops the charge at 78%.
    EXPECT_TRUE(mac->status()["scheduledWakes"].empty());

    // Already held: nothing is written again, the line still says so.
    const auto before = writes();
    prepareForSleep();
    EXPECT_EQ(writes(), before);
    // Both plans log the same line, so the count is 2 even though the second one writes nothing.
    EXPECT_EQ(ChargeService::count(log(), "veille à 78%"), 2);
}

TEST_F(SleepPass, AForcedDischargeBecomesAHoldForTheNight) {
    if (tovrin::test::ranInOwnProcess()) return;
    // With no hysteresis in the config, the expected log line below still names the 75–80% band.
    start({"--percent", "90"}, {{"limit", 80}, {"discharge", true}});
    // Forcing discharge sets CHIE to 08 first, so the plan has a live adapter cut to turn into a
    // hold.
    applyState(ChargeState::discharge);
    ASSERT_EQ(mac->key("CHIE"), "08");
    prepareForSleep();
    EXPECT_EQ(gState, ChargeState::hold);
    EXPECT_EQ(mac->key("CHIE"), "00");
    EXPECT_EQ(mac->key("CHTE"), "01000000");
    EXPECT_NE(log().find("veille à 90% — grille fermée pour la nuit (plage 75–80%)"), std::string::npos);
}

// The estimate from the battery as it reads now: its percentage counts in
// what it holds when full, less than its design capacity.
int estimate() {
    // Yields -1 when the properties can't be read, when fullChargeMAh gives nothing, or when full
    // is not below DesignCapacity; otherwise it estimates minutes from 60% to 80% at the present
    // amperage.
    const auto props = SmartBattery::properties();
    if (!props) return -1;
    const auto full = SmartBattery::fullChargeMAh(*props);
    if (!full || full >= SmartBattery::mAh(*props, "DesignCapacity")) return -1;
    return minutesToCharge(60, 80, full, SmartBattery::amperageMA(*props));
}

TEST_F(SleepPass, BelowTheFloorOneWakeIsScheduledForTheEstimate) {
    if (tovrin::test::ranInOwnProcess()) return;
    start({"--percent", "60"}, {{"limit", 80}, {"hysteresis", 5}});
    // Waits for more than 2000 mA of charge current, so that the estimate rests on a real charging
    // current.
    ASSERT_TRUE(mac->waitFor([](const Json& s) { return s["battery"].value("currentMA", 0) > 2000; }));

    // The current may still be settling: the estimate lies between those read around the plan.
    const int before = estimate();
    const double now = mac->status().value("time", 0.0);
    prepareForSleep();
    prepareForSleep(); // a second plan replaces the first wake
    const int after = estimate();
    ASSERT_GT(std::min(before, after), 5); // a real estimate, not a bound
    ASSERT_LT(std::max(before, after), 45);

    const Json wakes = mac->status()["scheduledWakes"];
    ASSERT_EQ(wakes.size(), 1u) << wakes.dump();
    // Converts the wake's date into minutes from the time read before the plan, e.g. 1500 s ahead
    // rounds to 25 min.
    const double minutes = std::round((wakes[0].value("date", 0.0) - now) / 60);
    EXPECT_TRUE(minutes >= std::min(before, after) && minutes <= std::max(before, after))
        << minutes << " min, estimates " << before << ", " << after;
    // Each of the two plans logs its estimate once, hence 2.
    EXPECT_EQ(ChargeService::count(log(), " min pour reprendre la charge en main"), 2) << log();
    EXPECT_NE(log().find("réveil programmé dans " + std::to_string(static_cast<int>(minutes)) + " min"),
              std::string::npos)
        << log();
    // Below the floor the plan leaves charging on, with CHTE open, and relies on the scheduled
    // wake to stop it at the limit.
    EXPECT_EQ(gState, ChargeState::allow);
    EXPECT_EQ(mac->key("CHTE"), "00000000");
}

TEST_F(SleepPass, NothingIsWrittenOrScheduledWhenTheNightIsLeftAlone) {
    if (tovrin::test::ranInOwnProcess()) return;
    // A null config marks the case whose config file is removed after start, so the settings can't
    // be read.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        Json config;
    } cases[] = {
        {"unplugged", {"--percent", "60", "--unplugged"}, {{"limit", 80}}},
        {"unplugged, settings unreadable", {"--percent", "78", "--unplugged"}, nullptr},
        {"limiter off", {"--percent", "60"}, {{"limit", 80}, {"enabled", false}}},
        {"top-up pending", {"--percent", "78"}, {{"limit", 80}, {"topUp", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.args, c.config);
        if (c.config.is_null()) std::filesystem::remove(ChargeService::dataDir() / "config.json");
        const auto before = writes();
        prepareForSleep();
        EXPECT_EQ(writes(), before);
        EXPECT_TRUE(mac->status()["scheduledWakes"].empty());
        EXPECT_EQ(gState, ChargeState::allow);
        // Tears down and destroys the simulated Mac by hand, so the next case starts a fresh one.
        TearDown();
        mac.reset();
    }
    // Checked once after all cases: none of them may have logged a sleep plan or a wake.
    EXPECT_EQ(log().find("veille"), std::string::npos) << log();
    EXPECT_EQ(log().find("réveil"), std::string::npos) << log();
}

TEST_F(SleepPass, ADormantServiceOrTheNativeLimitPlansNothing) {
    if (tovrin::test::ranInOwnProcess()) return;
    start({"--percent", "78"}, {{"limit", 80}});
    // A dormant service plans nothing; then, with the native-limit mechanism, nothing is planned
    // either.
    gDormant = true;
    prepareForSleep();
    gDormant = false;
    gGate->mechanism = ChargeGate::Mechanism::nativeLimit;
    prepareForSleep();
    EXPECT_EQ(mac->key("CHTE"), "00000000");
    EXPECT_EQ(log().find("veille"), std::string::npos) << log();
}

TEST_F(SleepPass, TheWakeCancelsTheScheduledWakeEndsTheQuietWindowAndTicks) {
    if (tovrin::test::ranInOwnProcess()) return;
    start({"--percent", "60"}, {{"limit", 80}, {"hysteresis", 5}});
    using namespace platform::power;
    // Will-sleep through the power callback records the pending sleep and schedules the wake, as
    // prepareForSleep does.
    systemPowerCallback(kIOMessageSystemWillSleep, 1, std::nullopt);
    ASSERT_TRUE(gSleepPendingSince);
    ASSERT_TRUE(gScheduledWake);
    ASSERT_EQ(mac->status()["scheduledWakes"].size(), 1u);
    // Sets the cut timestamp so the wake can be seen to clear it.
    gCutSince = platform::clock::now();

    systemPowerCallback(kIOMessageSystemHasPoweredOn, 2, 15u);
    EXPECT_FALSE(gSleepPendingSince);
    EXPECT_FALSE(gScheduledWake);
    EXPECT_FALSE(gCutSince);
    EXPECT_TRUE(mac->status()["scheduledWakes"].empty());
    EXPECT_EQ(ChargeService::status()["pct"], 60); // the tick ran at once, not after the window
}

TEST_F(SleepPass, AWakeThatCannotBeScheduledIsSaidAndNotRemembered) {
    if (tovrin::test::ranInOwnProcess()) return;
    start({"--percent", "60"}, {{"limit", 80}, {"hysteresis", 5}});
    // Another client has taken every slot the Mac has for scheduled wakes.
    const auto later = platform::clock::now() + 24h;
    // Keeps scheduling another client's wakes a day ahead until the simulated Mac refuses one,
    // leaving no slot free.
    while (platform::power::scheduleWake(later, "other", "wake") == platform::kIOReturnSuccess) {
    }
    prepareForSleep();
    // A wake that failed to schedule is not kept in gScheduledWake, so nothing later tries to
    // cancel it.
    EXPECT_FALSE(gScheduledWake);
    EXPECT_NE(
        log().find("⚠️ impossible de programmer un réveil — la limite sera réappliquée au prochain "
                   "réveil"),
        std::string::npos)
        << log();
}

} // namespace
