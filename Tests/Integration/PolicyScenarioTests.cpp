#include "ChargeService.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using tovrin::test::Json;
using tovrin::test::MacSim;

using tovrin::test::speed;

using tovrin::test::key;

TEST(PolicyScenario, BandWalkAtEightyWithHysteresisFive) {
    // From below the floor (a fresh service holds anywhere inside the band),
    // slowly enough to see it charging through the band.
    MacSim mac("single-key", 60, {"--percent", "74"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"hysteresis", 5}});
    ASSERT_TRUE(service.start());

    // Charging through the band, then held at the limit: at 80, or a percent
    // above when a loaded machine runs the tick late.
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "hold" && key(m, "CHTE") == "01000000";
    })) << service.diagnosis();
    const int heldAt = service.status()["pct"];
    EXPECT_GE(heldAt, 80);
    EXPECT_LE(heldAt, 81);
    EXPECT_EQ(service.status()["limit"], 80);
    EXPECT_EQ(service.status()["plugged"], true);
    const auto charged = service.log();
    EXPECT_LT(charged.find("ac  state=allow"), charged.find("→ state: hold")) << charged;
    EXPECT_NE(
        charged.find("cap 80%  batt " + std::to_string(heldAt) + "%  30.0°C  ac  state=hold  LED=green"),
        std::string::npos)
        << charged;

    // Down through the band: held to the floor, charging again at it.
    struct Step {
        int pct;
        const char* state;
        const char* chte;
    } walk[] = {{78, "hold", "01000000"}, {76, "hold", "01000000"}, {75, "allow", "00000000"}};
    for (const auto& step : walk) {
        ASSERT_TRUE(mac.set("percent", step.pct));
        // Charging again from the floor lasts only while the battery is
        // there: the state, not the percentage, is waited for.
        ASSERT_TRUE(service.waitFor([&](const Json& s, const Json&) {
            return step.state == std::string("allow") ? s["state"] == "allow" : s["pct"] == step.pct;
        })) << step.pct;
        EXPECT_EQ(service.status()["state"], step.state) << step.pct;
        EXPECT_EQ(mac.key("CHTE"), step.chte) << step.pct;
    }
    EXPECT_EQ(service.count(service.log(), "→ state: hold"), 1);
}

TEST(PolicyScenario, RestartInsideTheBandHolds) {
    // With the memory kept in stats.json, and with none at all.
    for (const bool keepStats : {true, false}) {
        SCOPED_TRACE(keepStats ? "stats kept" : "no stats");
        MacSim mac("single-key", 60, {"--percent", "80"});
        ASSERT_TRUE(mac.running()) << mac.error();
        ChargeService service(mac);
        service.writeConfig({{"limit", 80}, {"hysteresis", 5}});
        ASSERT_TRUE(service.start());
        ASSERT_TRUE(service.waitForState("hold")) << service.diagnosis();
        EXPECT_EQ(service.stop(), 0);
        EXPECT_EQ(mac.key("CHTE"), "00000000"); // handed back at exit
        EXPECT_EQ(service.readJson("stats.json")["atLimit"], true);
        if (!keepStats) std::filesystem::remove(service.dataDir() / "stats.json");
        std::filesystem::remove(service.dataDir() / "status.json");

        // Handed back, the battery charges until the service is up again.
        ASSERT_TRUE(mac.set("percent", 78));
        ASSERT_TRUE(service.start());
        EXPECT_EQ(service.status()["state"], "hold");
        EXPECT_LT(service.status()["pct"], 80);
        EXPECT_TRUE(service.waitFor([](const Json&, const Json& m) { return key(m, "CHTE") == "01000000"; }));
        service.stop();
        std::filesystem::remove_all(service.dataDir());
        std::filesystem::remove(service.logPath());
    }
}

TEST(PolicyScenario, ARaisedLimitInsideTheBandChargesAgain) {
    MacSim mac("single-key", 60, {"--percent", "80"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForState("hold")) << service.diagnosis();
    ASSERT_TRUE(mac.set("percent", 78));
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["pct"] == 78; }));
    EXPECT_EQ(service.status()["state"], "hold");

    const auto writesBefore = mac.writes().size();
    service.writeConfig({{"limit", 79}});
    // Charging for a percent, too briefly to be sure of seeing it in
    // status.json: the log and the controller's writes show it. Then held at
    // the new limit.
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["limit"] == 79 && s["state"] == "hold" && s["pct"] >= 79 && key(m, "CHTE") == "01000000";
    })) << service.diagnosis();
    EXPECT_EQ(service.count(service.log(), "→ state: allow"), 1) << service.log();
    EXPECT_EQ(service.count(service.log(), "→ state: hold"), 2) << service.log();
    const Json writes = mac.writes();
    std::vector<std::string> chte;
    for (std::size_t i = writesBefore; i < writes.size(); ++i)
        if (writes[i]["key"] == "CHTE") chte.push_back(writes[i]["bytes"]);
    EXPECT_EQ(chte, (std::vector<std::string>{"00000000", "01000000"})) << writes.dump();
}

// A limit below 0 reads as the lowest band; changing it later still counts as
// a change and lets a battery inside the new band charge.
TEST(PolicyScenario, ALimitChangedFromANegativeValueChargesAgain) {
    MacSim mac("single-key", 60, {"--percent", "57"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", -7}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) {
        return s["state"] == "hold" && s["limit"] == 20;
    })) << service.diagnosis();

    service.writeConfig({{"limit", 60}});
    EXPECT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["limit"] == 60; }));
    EXPECT_EQ(service.status()["state"], "allow") << service.diagnosis();
}

TEST(PolicyScenario, HeatPauseAtTheLimitReleasedThreeDegreesBelow) {
    MacSim mac("single-key", speed, {"--percent", "50"});
    ASSERT_TRUE(mac.running()) << mac.error();
    mac.set("load", 3000); // keep the battery low while charging
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"thermal", true}, {"thermalLimit", 40}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForState("allow")) << service.diagnosis();

    struct Step {
        double temp;
        const char* state;
        bool hot;
    } steps[] = {{40.0, "hold", true}, {37.5, "hold", true}, {37.0, "hold", true}, {36.9, "allow", false}};
    for (const auto& step : steps) {
        ASSERT_TRUE(mac.set("temp", step.temp));
        // A temperature alone is published within 15 s; a change of state at once.
        ASSERT_TRUE(service.waitFor([&](const Json& s, const Json&) {
            return s.value("temp", 0.0) == step.temp;
        })) << step.temp;
        EXPECT_EQ(service.status()["state"], step.state) << step.temp;
        EXPECT_EQ(service.status()["hot"], step.hot) << step.temp;
    }
    EXPECT_NE(service.log().find("cap 80%+HOT  batt"), std::string::npos);
}

TEST(PolicyScenario, TopUpChargesToFullAndEndsOnUnplug) {
    MacSim mac("firmware-band", speed, {"--percent", "100"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "hold" && key(m, "bfF0") == "02" && key(m, "bfD0") == "50000000";
    }));
    EXPECT_EQ(service.log().find("firmware band re-armed"), std::string::npos); // the first arming is silent

    service.writeConfig({{"limit", 80}, {"topUp", true}, {"topUpHours", 0}});
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["topUp"] == true && key(m, "bfD0") == "64000000" && key(m, "bfE0") == "63000000";
    }));
    EXPECT_EQ(service.status()["limit"], 80); // the configured limit, not the top-up's
    EXPECT_EQ(service.count(service.log(), "firmware band re-armed at 99–100%"), 1);
    EXPECT_NE(service.log().find("cap 100%(TopUp)  batt 100%"), std::string::npos);

    ASSERT_TRUE(mac.unplug());
    ASSERT_TRUE(service.waitForLog("Top Up finished (unplugged)")) << service.diagnosis();
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["topUp"] == false; }));
    const Json config = service.config();
    EXPECT_EQ(config["topUp"], false);
    EXPECT_EQ(config["limit"], 80);
    EXPECT_EQ(config.size(), 16u);
    EXPECT_EQ(service.readJson("stats.json")["topUpSince"], 0.0);
}

TEST(PolicyScenario, TopUpDroppedAfterItsHours) {
    MacSim mac("single-key", 3000, {"--percent", "90"});
    ASSERT_TRUE(mac.running()) << mac.error();
    mac.set("load", 6000); // it cannot reach full within the hour
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"topUp", true}, {"topUpHours", 1}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["topUp"] == true; }));
    EXPECT_GT(service.readJson("stats.json").value("topUpSince", 0.0), 0.0);

    ASSERT_TRUE(service.waitForLog("Top Up dropped after 1h", 1, std::chrono::seconds(30)))
        << service.diagnosis();
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["topUp"] == false; }));
    EXPECT_EQ(service.config()["topUp"], false);
    EXPECT_EQ(service.count(service.log(), "Top Up dropped"), 1);
}

TEST(PolicyScenario, ForcedDischargeDownToTheLimitAndTheDarkWake) {
    // A point of the discharge lasts two and a half real seconds at this
    // speed: the service, however late a loaded machine runs it, stops the
    // discharge at the limit and not a point below (at 600 times real speed a
    // quarter of a second late was a point).
    MacSim mac("single-key", 60, {"--percent", "81"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"discharge", true}});
    ASSERT_TRUE(service.startPaused());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "discharge" && s["discharge"] == true && key(m, "CHIE") == "08";
    }));
    ASSERT_TRUE(mac.resume());
    ASSERT_TRUE(service.waitFor(
        [](const Json& s, const Json& m) { return s["state"] == "hold" && key(m, "CHIE") == "00"; },
        std::chrono::seconds(30)));
    EXPECT_EQ(service.status()["pct"], 80);

    // Above the limit again after a maintenance wake: held, one line.
    mac.sleep();
    ASSERT_TRUE(mac.set("percent", 85));
    ASSERT_TRUE(mac.wake(true));
    ASSERT_TRUE(service.waitForLog("réveil de maintenance à 85% — la décharge attend le vrai réveil"))
        << service.diagnosis();
    ASSERT_TRUE(service.runFor(60));
    EXPECT_EQ(service.status()["state"], "hold");
    EXPECT_EQ(service.count(service.log(), "réveil de maintenance"), 1);

    ASSERT_TRUE(mac.wake(false));
    EXPECT_TRUE(service.waitFor(
        [](const Json& s, const Json& m) { return s["state"] == "discharge" && key(m, "CHIE") == "08"; }));

    // A top-up charges instead, to 100 %.
    service.writeConfig({{"limit", 80}, {"discharge", true}, {"topUp", true}});
    EXPECT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "allow" && s["discharge"] == false && key(m, "CHIE") == "00";
    }));
    EXPECT_TRUE(service.waitForLog("cap 100%(TopUp)  batt"));
}

// A tick that clears two one-shot requests must not bring the first back
// with the second write.
TEST(PolicyScenario, RequestsClearedInOneTickStayCleared) {
    MacSim mac("single-key", speed, {"--percent", "70", "--unplugged"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"resetStats", true}, {"topUp", true}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForLog("Top Up finished (unplugged)")) << service.diagnosis();
    ASSERT_TRUE(service.runFor(120));
    const Json config = service.config();
    EXPECT_EQ(config["resetStats"], false);
    EXPECT_EQ(config["topUp"], false);
    EXPECT_EQ(service.count(service.log(), "stats reset"), 1);
    EXPECT_EQ(service.count(service.log(), "Top Up finished"), 1);
}

} // namespace

namespace {

TEST(PolicyScenario, ProtectedTimeCountsOnlyWhileHoldingAndSurvivesARestart) {
    MacSim mac("single-key", speed, {"--percent", "60"});
    ASSERT_TRUE(mac.running()) << mac.error();
    mac.set("load", 3000); // charging slowly enough to stay below the limit for a while
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForState("allow")) << service.diagnosis();
    ASSERT_TRUE(service.runFor(120));
    EXPECT_EQ(service.status()["protectedSeconds"], 0);

    // No hold can begin before this moment of the Mac's clock.
    const double holdFrom = mac.status().value("time", 0.0);
    ASSERT_TRUE(mac.set("percent", 85));
    ASSERT_TRUE(service.waitForState("hold")) << service.diagnosis();
    ASSERT_TRUE(service.runFor(300));
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["protectedSeconds"] >= 240; }))
        << service.diagnosis();
    const Json before = service.status();
    // The time since then, plus at most one accounting step that began before
    // the hold; the two minutes of charging before it are not counted.
    const double held = mac.status().value("time", 0.0) - holdFrom;
    EXPECT_LE(before["protectedSeconds"].get<double>(), held + 60) << service.diagnosis();

    // Unplugged, nothing is added.
    ASSERT_TRUE(mac.unplug());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["plugged"] == false; }));
    const auto unplugged = service.readJson("stats.json")["protectedSeconds"].get<double>();
    ASSERT_TRUE(service.runFor(120));
    EXPECT_EQ(service.readJson("stats.json")["protectedSeconds"].get<double>(), unplugged);

    EXPECT_EQ(service.stop(), 0);
    std::filesystem::remove(service.dataDir() / "status.json");
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s.contains("protectedSeconds"); }));
    EXPECT_GE(service.status()["protectedSeconds"], static_cast<int64_t>(unplugged));
    EXPECT_EQ(service.status()["since"], before["since"]);

    // A reset request starts the count again and is cleared.
    service.writeConfig({{"limit", 80}, {"resetStats", true}});
    ASSERT_TRUE(service.waitForLog("stats reset")) << service.diagnosis();
    ASSERT_TRUE(service.waitFor([&](const Json& s, const Json&) {
        return s["protectedSeconds"] == 0 && s["since"] > before["since"];
    })) << service.diagnosis();
    EXPECT_EQ(service.config()["resetStats"], false);
    EXPECT_EQ(service.count(service.log(), "stats reset"), 1);
}

} // namespace

namespace {

TEST(PolicyScenario, StatusCarriesEveryKeyAndATemperatureWaitsForTheNextRepublish) {
    MacSim mac("single-key", 60, {"--percent", "80"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s.contains("gateVerified"); }))
        << service.diagnosis();

    const Json s = service.status();
    using T = Json::value_t;
    auto type = [&](const char* name) { return s.contains(name) ? s[name].type() : T::discarded; };
    auto number = [](T t) {
        return t == T::number_float || t == T::number_integer || t == T::number_unsigned;
    };
    auto integer = [](T t) { return t == T::number_integer || t == T::number_unsigned; };
    for (auto name : {"state", "chargeMode", "daemonPath", "daemonVersion"})
        EXPECT_EQ(type(name), T::string) << name;
    for (auto name : {"plugged", "enabled", "discharge", "hot", "topUp", "ledSupported", "dischargeSupported",
                      "dischargeFailed", "gateVerified"})
        EXPECT_EQ(type(name), T::boolean) << name;
    for (auto name : {"pct", "limit", "protectedSeconds"})
        EXPECT_TRUE(integer(type(name))) << name;
    for (auto name : {"startedAt", "since", "ts", "temp"})
        EXPECT_TRUE(number(type(name))) << name;
    EXPECT_EQ(type("smcKeys"), T::array);
    EXPECT_EQ(s["cal"], (Json{{"phase", "idle"}, {"runs", Json::array()}}));
    EXPECT_EQ(s["state"], "hold");
    EXPECT_EQ(s["chargeMode"], "CHTE");
    EXPECT_EQ(s["temp"], 30.0);

    // A new temperature alone is not a change: it comes with the republish
    // 15 s or more after the last write.
    const double lastWrite = s["ts"];
    ASSERT_TRUE(mac.set("temp", 31.26));
    ASSERT_TRUE(service.waitFor([](const Json& now, const Json&) { return now["temp"] == 31.3; }))
        << service.diagnosis();
    EXPECT_GE(service.status()["ts"].get<double>() - lastWrite, 15.0);
}

TEST(PolicyScenario, APowerSourceChangeIsActedOnAtOnceNotAtTheNextHeartbeat) {
    MacSim mac("single-key", 60, {"--percent", "80"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["state"] == "hold"; }))
        << service.diagnosis();
    // With the clock paused no heartbeat comes: only the change itself can
    // bring the status that shows it, and at the instant of the change.
    for (const bool plugged : {false, true}) {
        ASSERT_TRUE(service.runFor(30));
        mac.whilePaused([&] {
            ASSERT_TRUE(plugged ? mac.plug() : mac.unplug());
            const double changed = mac.status()["time"].get<double>();
            ASSERT_TRUE(service.waitFor([&](const Json& s, const Json&) { return s["plugged"] == plugged; }))
                << "left to the next heartbeat\n"
                << service.diagnosis();
            EXPECT_EQ(service.status()["ts"].get<double>(), changed);
        });
    }
}

TEST(PolicyScenario, TheHeartbeatFollowsTheMacsClockWhenItSpeedsUp) {
    // The heartbeat armed at real speed, just after the first state: had it
    // kept its real twelve seconds, the clock sped up would pass six minutes
    // before the next tick.
    MacSim mac("single-key", 1, {"--percent", "80"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    const double first = service.status()["ts"];
    ASSERT_TRUE(mac.set("speed", 30));
    const double spedUp = mac.status()["time"];
    ASSERT_TRUE(service.waitFor([&](const Json& s, const Json&) { return s["ts"].get<double>() > first; }))
        << service.diagnosis();
    EXPECT_LT(service.status()["ts"].get<double>() - spedUp, 120) << service.log();
}

TEST(PolicyScenario, AnUnreadableConfigHoldsAtTheCommandLinesLimitAndIsLeftAsItIs) {
    MacSim mac("single-key", speed, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    std::filesystem::create_directories(ChargeService::dataDir());
    std::ofstream(ChargeService::dataDir() / "config.json") << "[]";
    ChargeService service(mac);
    ASSERT_TRUE(service.start({"--limit", "70"}));
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "hold" && s["limit"] == 70 && key(m, "CHTE") == "01000000";
    })) << service.diagnosis();
    ASSERT_TRUE(service.runFor(300));
    EXPECT_EQ(service.status()["state"], "hold");
    std::ifstream in(ChargeService::dataDir() / "config.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[]");
}

TEST(PolicyScenario, ATopUpCarriedAcrossARestartCountsItsHoursFromItsStart) {
    MacSim mac("single-key", speed, {"--percent", "90"});
    ASSERT_TRUE(mac.running()) << mac.error();
    mac.set("load", 6000); // it cannot reach full within the hour
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"topUp", true}, {"topUpHours", 1}});
    ASSERT_TRUE(service.startPaused());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["topUp"] == true; }));
    const double since = service.readJson("stats.json").value("topUpSince", 0.0);
    ASSERT_GT(since, 0);

    // 50 minutes in, the service restarts: the hour still ends an hour after
    // the start. The clock then runs to two minutes past the hour and stands:
    // counted from the restart, the hour would end 48 minutes after that.
    // Every span ends where it must however late anyone looks: they can go by fast.
    ASSERT_TRUE(mac.set("speed", 3000));
    ASSERT_TRUE(mac.resumeFor(since + 3000 - mac.status()["time"].get<double>()));
    // Stopped and started again at that instant of the Mac's clock, however
    // long the hand-back and the start take.
    ASSERT_EQ(service.stop(), 0);
    const double restarted = mac.status()["time"].get<double>();
    ASSERT_TRUE(service.startPaused());
    ASSERT_TRUE(mac.resumeFor(since + 3720 - restarted));
    ASSERT_TRUE(service.waitForLog("Top Up dropped after 1h")) << service.diagnosis();
    const double dropped =
        ChargeService::stampOf(ChargeService::log(), "Top Up dropped after 1h").value_or(0);
    EXPECT_GE(dropped, since + 3600 - 1); // the log's stamps are whole seconds
    EXPECT_LE(dropped, since + 3720) << "counted from the restart";
    EXPECT_EQ(service.count(service.log(), "Top Up dropped"), 1);
}

} // namespace
