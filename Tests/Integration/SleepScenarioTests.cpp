// The charge service across sleep on the simulated Mac: what it settles before
// the sleep goes ahead, and that the limit holds while the Mac sleeps.
#include "ChargeService.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using tovrin::test::Json;
using tovrin::test::MacSim;

constexpr double hour = 3600;
// Awake, the battery charges about 0.15 % per real second: time enough to
// put the Mac to sleep at a chosen percentage.
constexpr double slow = 10;
// A night asleep with the gate closed, in a real second: the service is
// stopped, and what the battery does is the simulated Mac's own.
constexpr double overnight = 36000;

using tovrin::test::key;

// The service's acknowledgement of will-sleep in a sleep's reply.
Json willSleepAck(const Json& reply, int pid) {
    for (const auto& ack : reply.value("acks", Json::array()))
        if (ack["pid"] == pid && ack["type"] == "willSleep") return ack;
    return nullptr;
}

// The highest percentage the Mac showed while asleep until its clock reads `until`.
struct Night {
    int highest = 0;
    bool stayedAsleep = true;
};
Night sleepUntil(MacSim& mac, double until) {
    Night night;
    mac.waitFor(
        [&](const Json& s) {
            night.highest = std::max(night.highest, s["battery"].value("percent", 0));
            night.stayedAsleep = night.stayedAsleep && s.value("sleeping", false);
            return s.value("time", 0.0) >= until;
        },
        std::chrono::seconds(60));
    return night;
}

struct SleepScenario : ::testing::Test {
    // Charging through the band from below, as a Mac does after a day unplugged.
    // The Mac is left at real speed, so that the battery cannot charge past the
    // band while a loaded machine starts the service or runs a tick late, nor
    // before the test puts it to sleep.
    void startCharging(MacSim& mac, ChargeService& service, int pct, const Json& config) {
        ASSERT_TRUE(mac.running()) << mac.error();
        ASSERT_TRUE(mac.set("speed", 1));
        service.writeConfig(config);
        ASSERT_TRUE(service.start());
        ASSERT_TRUE(service.waitForState("allow")) << service.diagnosis();
        ASSERT_TRUE(mac.set("percent", pct));
        ASSERT_TRUE(service.waitFor([&](const Json& s, const Json&) { return s["pct"] == pct; }))
            << service.diagnosis();
        ASSERT_EQ(service.status()["state"], "allow");
    }
};

TEST_F(SleepScenario, TheNightsHoldIsWrittenBeforeTheSleepIsAcknowledged) {
    MacSim mac("single-key", 1, {"--percent", "70"});
    ChargeService service(mac);
    ASSERT_NO_FATAL_FAILURE(startCharging(mac, service, 78, {{"limit", 80}, {"hysteresis", 5}}));

    const Json reply = mac.sleep();
    ASSERT_TRUE(reply.value("ok", false)) << reply.dump();
    const Json ack = willSleepAck(reply, service.pid());
    ASSERT_TRUE(ack.is_object()) << reply.dump();
    EXPECT_FALSE(ack["timedOut"]);

    // The hold's write is among the service's writes counted at its acknowledgement.
    std::size_t ownWrites = 0, holdWrite = 0;
    for (const auto& w : mac.writes()) {
        if (w["pid"] != service.pid()) continue;
        ++ownWrites;
        if (w["key"] == "CHTE" && w["bytes"] == "01000000") holdWrite = ownWrites;
    }
    ASSERT_GT(holdWrite, 0u) << mac.writes().dump();
    EXPECT_LE(holdWrite, ack["writesBefore"].get<std::size_t>());
    EXPECT_EQ(key(mac.status(), "CHTE"), "01000000");
    EXPECT_NE(service.log().find("veille à 78% — grille fermée pour la nuit (plage 75–80%)"),
              std::string::npos)
        << service.log();
    EXPECT_TRUE(mac.status()["scheduledWakes"].empty());
    mac.wake();
}

TEST_F(SleepScenario, ANightPluggedInInsideTheBandNeverPassesTheLimit) {
    MacSim mac("single-key", 1, {"--percent", "70"});
    ChargeService service(mac);
    ASSERT_NO_FATAL_FAILURE(startCharging(mac, service, 77, {{"limit", 80}, {"hysteresis", 5}}));

    ASSERT_TRUE(mac.sleep().value("ok", false));
    ASSERT_TRUE(mac.set("speed", overnight));
    const Night night = sleepUntil(mac, mac.status().value("time", 0.0) + 9 * hour);
    ASSERT_TRUE(mac.set("speed", slow));
    EXPECT_TRUE(night.stayedAsleep);
    EXPECT_LE(night.highest, 80);
    EXPECT_GE(night.highest, 77);

    // Morning: the tick takes over again.
    const double wokeAt = mac.status().value("time", 0.0);
    ASSERT_TRUE(mac.wake());
    ASSERT_TRUE(service.waitFor([&](const Json& s, const Json&) { return s.value("ts", 0.0) >= wokeAt; }))
        << service.diagnosis();
    // The night's hold was for the night: on its way up through the band, it charges on.
    EXPECT_EQ(service.status()["state"], "allow");
    ASSERT_TRUE(mac.set("percent", 80));
    EXPECT_TRUE(service.waitForState("hold")) << service.diagnosis();
}

TEST_F(SleepScenario, BelowTheFloorItChargesOnAndAScheduledWakeHoldsAtTheLimit) {
    MacSim mac("single-key", 1, {"--percent", "50"});
    ChargeService service(mac);
    ASSERT_NO_FATAL_FAILURE(startCharging(mac, service, 60, {{"limit", 80}, {"hysteresis", 5}}));

    ASSERT_TRUE(mac.sleep().value("ok", false));
    ASSERT_TRUE(mac.set("speed", 600)); // on to the wake
    const Json asleep = mac.status();
    ASSERT_EQ(asleep["scheduledWakes"].size(), 1u) << service.log();
    EXPECT_EQ(key(asleep, "CHTE"), "00000000"); // still charging
    const Json wake = asleep["scheduledWakes"][0];
    EXPECT_EQ(wake["id"], "com.tovrin.daemon");
    EXPECT_EQ(wake["type"], "wake");
    EXPECT_EQ(service.count(service.log(), "pour reprendre la charge en main"), 1);

    // The wake comes as a maintenance wake; its tick stops the charge.
    ASSERT_TRUE(
        mac.waitFor([](const Json& s) { return !s.value("sleeping", true); }, std::chrono::seconds(30)));
    EXPECT_EQ(mac.status()["capabilities"], 9);
    ASSERT_TRUE(service.waitForState("hold")) << service.diagnosis();
    EXPECT_TRUE(mac.status()["scheduledWakes"].empty());
}

TEST_F(SleepScenario, PluggedInWhileAsleepTheLimitHoldsThroughTheNight) {
    // The Mac wakes darkly when the adapter comes, and a maintenance wake
    // sleeps again after a minute; each sleep is planned afresh.
    MacSim mac("single-key", 120, {"--percent", "70", "--unplugged"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.set("dark-wake-seconds", 60));
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"hysteresis", 5}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForState("allow")) << service.diagnosis();

    ASSERT_TRUE(mac.sleep().value("ok", false)); // unplugged: nothing planned
    EXPECT_EQ(service.log().find("veille"), std::string::npos);
    ASSERT_TRUE(mac.plug());

    // Charged on through a scheduled wake up to the limit, then held for the
    // rest of the night. The wake is met at a slower speed, so that how late
    // a loaded machine runs the service's tick is not counted as charge.
    int highest = 0;
    const auto track = [&](const Json& s) {
        highest = std::max(highest, s["battery"].value("percent", 0));
        return s;
    };
    ASSERT_TRUE(mac.waitFor(
        [&](const Json& s) { return track(s).value("sleeping", false) && !s["scheduledWakes"].empty(); },
        std::chrono::seconds(60)))
        << service.diagnosis();
    // Asleep, the service stopped: the charge until a minute before the wake
    // goes by briskly, and stops there however late this test looks.
    ASSERT_TRUE(mac.pause());
    const Json asleep = mac.status();
    const double wakeAt = asleep["scheduledWakes"][0]["date"];
    ASSERT_TRUE(mac.set("speed", 1200));
    ASSERT_TRUE(mac.resumeFor(wakeAt - 60 - asleep["time"].get<double>()));
    track(mac.status());
    ASSERT_TRUE(mac.set("speed", 20));
    ASSERT_TRUE(mac.resume());
    ASSERT_TRUE(mac.waitFor(
        [&](const Json& s) { return track(s).is_object() && service.status()["state"] == "hold"; },
        std::chrono::seconds(30)))
        << service.diagnosis();
    ASSERT_TRUE(mac.set("speed", 120));
    ASSERT_TRUE(mac.waitFor(
        [&](const Json& s) {
            return track(s).value("sleeping", false) && service.log().find("veille à") != std::string::npos;
        },
        std::chrono::seconds(60)))
        << service.diagnosis();
    EXPECT_EQ(service.count(service.log(), "pour reprendre la charge en main"), 1) << service.log();
    ASSERT_TRUE(mac.set("speed", overnight));
    const Night night = sleepUntil(mac, mac.status().value("time", 0.0) + 8 * hour);
    EXPECT_TRUE(night.stayedAsleep);
    // The wake comes at the estimate from the current read when the dark wake
    // ended; the charge may run a point ahead of it, never more.
    EXPECT_LE(std::max(highest, night.highest), 81) << service.log();
    EXPECT_GE(night.highest, 79);
}

TEST_F(SleepScenario, ALateAcknowledgementStillLeavesTheNightHeldThroughTheQuietWindow) {
    // Slow enough that the Mac's 30 s wait for the acknowledgements lasts
    // several heartbeats: none of them may undo the night's hold.
    MacSim mac("single-key", 10, {"--percent", "90"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"discharge", true}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForState("discharge")) << service.diagnosis();
    ASSERT_TRUE(mac.fault("late-ack"));

    // The sleep asked for by a control command, so that this test can look on meanwhile.
    tovrin::test::Process sleeper(tovrin::test::binary("TOVRIN_MACSIM"), {"sleep"});
    ASSERT_TRUE(service.waitForLog("veille à 90% — grille fermée pour la nuit (plage 75–80%)"))
        << service.diagnosis();
    ASSERT_TRUE(service.runFor(25)); // two heartbeats at least, inside the window
    const Json waiting = mac.status();
    EXPECT_FALSE(waiting.value("sleeping", true));
    EXPECT_EQ(key(waiting, "CHIE"), "00");
    EXPECT_EQ(key(waiting, "CHTE"), "01000000");
    EXPECT_EQ(service.count(service.log(), "→ state: discharge"), 1) << service.log();

    ASSERT_EQ(sleeper.wait(std::chrono::seconds(30)), 0) << sleeper.err();
    const Json ack = willSleepAck(mac.status()["lastSleep"], service.pid());
    ASSERT_TRUE(ack.is_object()) << mac.status()["lastSleep"].dump();
    EXPECT_FALSE(ack["timedOut"]); // the service answered; the Mac dawdled

    // A full wake lets the forced discharge go on.
    ASSERT_TRUE(mac.fault("late-ack", false));
    ASSERT_TRUE(mac.wake());
    EXPECT_TRUE(service.waitForLog("→ state: discharge", 2)) << service.diagnosis();
}

} // namespace
