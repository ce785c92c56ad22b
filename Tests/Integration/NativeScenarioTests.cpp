// The charge service on a Mac whose charge keys macOS has closed: it holds the
// limit through macOS's own limit, and gives the user's limit back.
#include "ChargeService.hpp"

#include <ctime>
#include <gtest/gtest.h>

namespace {

using tovrin::test::Json;
using tovrin::test::MacSim;
using namespace std::chrono_literals;

using tovrin::test::speed;

int held(const Json& mac) {
    return mac["native"]["held"];
}

// The simulated time of the first log line holding `piece`; 0 when none does.
double loggedAt(const std::string& piece) {
    return ChargeService::stampOf(ChargeService::log(), piece).value_or(0);
}

TEST(NativeScenario, PluggedAboveTheLimitItIsHeldWhereItIsUntilUnplugged) {
    MacSim mac("native-limit", speed, {"--percent", "87"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());

    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "hold" && s["gateVerified"] == true && held(m) >= 87;
    })) << service.diagnosis();
    const int holdPoint = mac.status()["native"]["prefs"]["mclLimitValue"];
    EXPECT_GE(holdPoint, 87);
    EXPECT_EQ(ChargeService::count(ChargeService::log(), "macOS limit \u2192 "), 1);
    EXPECT_NE(ChargeService::log().find("macOS limit \u2192 " + std::to_string(holdPoint) + "%\n"),
              std::string::npos);
    EXPECT_NE(
        ChargeService::log().find("limit verified: macOS holds " + std::to_string(holdPoint) + "% (bfG0)"),
        std::string::npos);
    EXPECT_EQ(service.status()["limit"], 80);

    // The charge drops (the Mac working hard) but stays inside macOS's resting
    // band: the limit stays where it was. (Where it was depends on how late a
    // loaded machine ran the first tick.)
    const int dropped = holdPoint - 3;
    ASSERT_TRUE(mac.set("percent", dropped));
    ASSERT_TRUE(service.waitFor([&](const Json& s, const Json&) { return s["pct"] == dropped; }));
    EXPECT_TRUE(service.runFor(60));
    EXPECT_EQ(held(mac.status()), holdPoint);
    EXPECT_EQ(ChargeService::count(ChargeService::log(), "macOS limit \u2192 "), 1);

    ASSERT_TRUE(mac.unplug());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["plugged"] == false && s["state"] == "allow" && held(m) == 80;
    })) << service.diagnosis();
    EXPECT_NE(ChargeService::log().find("macOS limit \u2192 80%\n"), std::string::npos);
    EXPECT_NE(ChargeService::log().find("\u2192 state: allow (macOS limit 80%)"), std::string::npos);
}

TEST(NativeScenario, ForcedDischargeRunsItDownToTheLimit) {
    MacSim mac("native-limit", speed, {"--percent", "86"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"discharge", true}});
    ASSERT_TRUE(service.start());

    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "discharge" && s["discharge"] == true && held(m) == 80;
    })) << service.diagnosis();
    // Held at the limit; the percentage the status shows may be a reading taken a
    // moment before the tick's own, so it is waited for.
    ASSERT_TRUE(
        service.waitFor([](const Json& s, const Json&) { return s["state"] == "hold" && s["pct"] <= 80; },
                        std::chrono::seconds(30)))
        << service.diagnosis();
    EXPECT_NE(ChargeService::log().find("\u2192 state: discharge (macOS limit 80%)"), std::string::npos);
}

TEST(NativeScenario, AHeatPauseFreezesTheLimitAtTheLevelReached) {
    // Slow enough that the charge is still far below the limit at the first
    // tick, however late a loaded machine runs it.
    MacSim mac("native-limit", 60, {"--percent", "62", "--temp", "45"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"thermal", true}, {"thermalLimit", 40}});
    ASSERT_TRUE(service.start());

    // Frozen at the level of the first tick, whatever the charge gained before it.
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["hot"] == true && s["state"] == "hold" && held(m) >= 62;
    })) << service.diagnosis();
    const int frozen = held(mac.status());
    EXPECT_LT(frozen, 80);
    EXPECT_TRUE(service.runFor(120));
    EXPECT_EQ(held(mac.status()), frozen);
    EXPECT_EQ(ChargeService::count(ChargeService::log(), "macOS limit \u2192 "), 1);

    ASSERT_TRUE(mac.set("temp", 30));
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["hot"] == false && s["state"] == "allow" && held(m) == 80;
    })) << service.diagnosis();
}

TEST(NativeScenario, ALimitMacOSWillNotHoldIsLearnedInPluggedInTime) {
    // This Mac keeps at least 80; asked for 70 it still holds 80.
    MacSim mac("native-limit", 1, {"--percent", "50"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.set("native-floor", 80));
    ChargeService service(mac);
    service.writeConfig({{"limit", 70}});
    // Every span is timed on the Mac's clock, which stands while the test acts:
    // at 600 times real speed a test or a service a second late would otherwise
    // be ten minutes late, five plugged minutes would pass the refusal's ten,
    // and the battery would charge past the limit before the refusal came.
    ASSERT_TRUE(service.startPaused());
    ASSERT_TRUE(mac.set("speed", speed));
    ASSERT_TRUE(service.waitForLog("macOS limit \u2192 70%\n")) << service.diagnosis();

    const std::string refusal =
        "\u26A0\uFE0F macOS won't hold 70% on this Mac (bfG0 reads 80) \u2014 holding 80% instead";
    ASSERT_TRUE(mac.resumeFor(300));
    ASSERT_TRUE(mac.unplug());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["plugged"] == false; }))
        << service.diagnosis();
    ASSERT_TRUE(mac.resumeFor(700)); // 1000 s since the write, most of it on battery
    EXPECT_EQ(ChargeService::count(ChargeService::log(), refusal), 0);
    ASSERT_TRUE(mac.plug());
    const double plugged = mac.status()["time"];
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["plugged"] == true; }))
        << service.diagnosis();
    // The refusal's ten minutes and five more, at whose end the clock stands
    // for a service that a loaded machine runs late: the battery, charging,
    // stays below 70 % until then, and a target moved past it would be
    // refused under another name.
    ASSERT_TRUE(mac.resumeFor(900));

    ASSERT_TRUE(service.waitForLog(refusal)) << service.diagnosis();
    // Counted again from the plug: had the time on battery counted, the
    // refusal would have come at once. (About 600 s, from the last tick on
    // battery.)
    EXPECT_GT(loggedAt(refusal) - plugged, 300);
    ASSERT_TRUE(mac.resume());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) {
        return s.value("nativeFloor", 0) == 80 && s["limit"] == 70;
    })) << service.diagnosis();
    EXPECT_TRUE(service.waitForLog("macOS limit \u2192 80%\n")) << service.diagnosis();
    ASSERT_TRUE(service.waitForLog("limit verified: macOS holds 80% (bfG0)")) << service.diagnosis();
    EXPECT_EQ(ChargeService::count(ChargeService::log(), refusal), 1);
}

TEST(NativeScenario, TheNightDoesNotCountTowardARefusal) {
    // Low enough that the night's charge never takes it past the limit.
    MacSim mac("native-limit", 1, {"--percent", "30"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.set("native-floor", 80));
    ChargeService service(mac);
    service.writeConfig({{"limit", 70}});
    // Timed on the Mac's clock, which stands while the test acts (see above).
    ASSERT_TRUE(service.startPaused());
    ASSERT_TRUE(mac.set("speed", speed));
    ASSERT_TRUE(service.waitForLog("macOS limit \u2192 70%\n")) << service.diagnosis();
    ASSERT_TRUE(mac.resumeFor(300));

    // The service has to hear of the night before it stands still: at real
    // speed the Mac waits for its acknowledgement as long as a loaded
    // machine needs (a night it never heard of would rightly count).
    ASSERT_TRUE(mac.set("speed", 1));
    const Json slept = mac.sleep();
    ASSERT_TRUE(slept.value("ok", false)) << slept.dump();
    ASSERT_TRUE(mac.set("speed", speed));
    ASSERT_TRUE(mac.resumeFor(1200)); // twenty minutes of night, then the clock stands for the wake
    const double woke = mac.status()["time"];
    ASSERT_TRUE(mac.wake());
    ASSERT_TRUE(mac.resumeFor(900)); // ten minutes and five more, as above

    const std::string refusal = "macOS won't hold 70% on this Mac";
    ASSERT_TRUE(service.waitForLog(refusal)) << service.diagnosis();
    EXPECT_GT(loggedAt(refusal) - woke, 300) << service.diagnosis(); // about 600 s from the wake
}

TEST(NativeScenario, TopUpSwitchesMacOSLimitOff) {
    MacSim mac("native-limit", speed, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"topUp", true}});
    ASSERT_TRUE(service.start());

    ASSERT_TRUE(service.waitForLog("limit verified: macOS holds no limit (bfG0)")) << service.diagnosis();
    EXPECT_NE(ChargeService::log().find("macOS limit \u2192 off\n"), std::string::npos);
    const Json status = mac.status();
    EXPECT_EQ(held(status), 0);
    EXPECT_EQ(status["native"]["prefs"]["MCLFeatureState"], 0);
    EXPECT_TRUE(service.waitFor(
        [](const Json& s, const Json&) { return s["topUp"] == true && s["gateVerified"] == true; }));
}

TEST(NativeScenario, TheBatteryMenusChargeToFullIsWaitedForWithOneLine) {
    // Low enough that charging to full for a while never passes the limit.
    MacSim mac("native-limit", speed, {"--percent", "40"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    const std::string verified = "limit verified: macOS holds 80% (bfG0)";
    ASSERT_TRUE(service.waitForLog(verified)) << service.diagnosis();

    // Ten minutes into the hour, and not past it however late the test looks,
    // the clock stands while the test reads what the service did.
    ASSERT_TRUE(mac.pause());
    ASSERT_TRUE(mac.set("charge-to-full-until", 3600));
    ASSERT_TRUE(mac.resumeFor(600));
    const std::string waiting = "(asked in the Battery menu) \u2014 Tovrin waits";
    ASSERT_TRUE(service.waitForLog(waiting)) << service.diagnosis();
    EXPECT_NE(ChargeService::log().find("macOS charges to full until 20"), std::string::npos);
    EXPECT_TRUE(service.waitFor([](const Json& s, const Json&) { return !s.contains("gateVerified"); }));
    const std::string log = ChargeService::log();
    EXPECT_EQ(ChargeService::count(log, waiting), 1);
    EXPECT_EQ(ChargeService::count(log, "changed outside Tovrin"), 0);
    EXPECT_EQ(ChargeService::count(log, "macOS limit \u2192 "), 1); // nothing written over the user's choice
    EXPECT_TRUE(mac.status()["native"]["prefs"].contains("MCLTempDisabledUntilDate"));

    ASSERT_TRUE(mac.set("charge-to-full-until", 0)); // ended in the Battery menu
    ASSERT_TRUE(mac.resume());
    EXPECT_TRUE(service.waitForLog(verified, 2)) << service.diagnosis();
}

TEST(NativeScenario, TheUsersOwnLimitIsLearnedOnceAndGivenBackOnExit) {
    // Slow enough that the battery stays below the limit while the service
    // starts again or is switched off, however late a loaded machine runs it.
    MacSim mac("native-limit", 10, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_EQ(mac.request({{"op", "powerui.setLimit"}, {"limit", 85}})["value"], 1);
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});

    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForLog("native limit before Tovrin: 85% \u2014 given back if Tovrin leaves"))
        << service.diagnosis();
    ASSERT_TRUE(service.waitFor([](const Json&, const Json& m) { return held(m) == 80; }))
        << service.diagnosis();
    EXPECT_EQ(ChargeService::readJson("stats.json")["nativeBefore"], 85);
    EXPECT_EQ(service.stop(), 0);
    EXPECT_NE(ChargeService::log().find("Signal 15: handing the macOS limit back, exiting.\n"),
              std::string::npos);
    EXPECT_NE(ChargeService::log().find("macOS limit handed back: 85%\n"), std::string::npos);
    EXPECT_EQ(held(mac.status()), 85);

    // Started again, it knows the user's limit from stats.json; refused at exit, it says so.
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitFor([](const Json&, const Json& m) { return held(m) == 80; }))
        << service.diagnosis();
    ASSERT_TRUE(mac.set("native-refuse-set", 1));
    EXPECT_EQ(service.stop(), 0);
    const std::string log = ChargeService::log();
    EXPECT_EQ(ChargeService::count(log, "native limit before Tovrin"), 1);
    EXPECT_NE(log.find("macOS limit handed back: 85% \u26A0\uFE0F refused\n"), std::string::npos);
}

TEST(NativeScenario, SwitchedOffItStepsAsideAndKeepsWhatTheUserSetsMeanwhile) {
    // Slow enough that the battery stays below the limit while the service
    // starts again or is switched off, however late a loaded machine runs it.
    MacSim mac("native-limit", 10, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_EQ(mac.request({{"op", "powerui.setLimit"}, {"limit", 90}})["value"], 1);
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitFor([](const Json&, const Json& m) { return held(m) == 80; }))
        << service.diagnosis();

    service.writeConfig({{"limit", 80}, {"enabled", false}});
    ASSERT_TRUE(service.waitForLog("macOS limit handed back: 90%")) << service.diagnosis();
    EXPECT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "allow" && !s.contains("gateVerified") && held(m) == 90;
    }));

    ASSERT_EQ(mac.request({{"op", "powerui.setLimit"}, {"limit", 95}})["value"], 1); // in System Settings
    ASSERT_TRUE(
        service.waitForLog("macOS limit changed in System Settings while Tovrin's is off: 95% \u2014 kept"))
        << service.diagnosis();
    EXPECT_EQ(ChargeService::readJson("stats.json")["nativeBefore"], 95);

    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.waitFor([](const Json&, const Json& m) { return held(m) == 80; }))
        << service.diagnosis();
    EXPECT_EQ(service.stop(), 0);
    EXPECT_NE(ChargeService::log().find("macOS limit handed back: 95%\n"), std::string::npos);
    EXPECT_EQ(held(mac.status()), 95);
}

TEST(NativeScenario, AnUnreadableUserLimitIsWaitedForAMinuteThenTakenAsOff) {
    MacSim mac("native-limit", speed, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.set("native-read-errors", 1));
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());

    const std::string giveUp = "native limit before Tovrin unreadable \u2014 will give back \"off\"";
    ASSERT_TRUE(service.waitForLog(giveUp)) << service.diagnosis();
    ASSERT_TRUE(service.waitForLog("macOS limit \u2192 80%")) << service.diagnosis();
    const std::string log = ChargeService::log();
    EXPECT_LT(log.find(giveUp), log.find("macOS limit \u2192 80%")); // nothing written before
    EXPECT_GE(loggedAt(giveUp) - loggedAt("tovrin-daemon started"), 60 - 1);
    EXPECT_EQ(ChargeService::readJson("stats.json")["nativeBefore"], 100);
}

} // namespace
