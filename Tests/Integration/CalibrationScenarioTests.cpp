#include "ChargeService.hpp"

#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace {

using tovrin::test::Json;
using tovrin::test::MacSim;

using tovrin::test::speed;

std::string phaseOf(const Json& status) {
    return status.contains("cal") ? status["cal"].value("phase", "?") : "?";
}

void writeCalibrationFile(const Json& object) {
    std::filesystem::create_directories(ChargeService::dataDir());
    std::ofstream(ChargeService::dataDir() / "calibration.json") << object.dump();
}

Json calibrationFile() {
    return ChargeService::readJson("calibration.json");
}

// A run through every phase, from a file that already holds 40 runs: each
// phase shows in status.json, calibration.json and the log as it is entered,
// the battery is driven as the phase asks, and the finished run takes the
// place of the oldest.
TEST(CalibrationScenario, AFullRunGoesThroughEveryPhaseAndIsRecorded) {
    MacSim mac("single-key", speed, {"--percent", "90", "--unplugged"});
    ASSERT_TRUE(mac.running()) << mac.error();
    Json runs = Json::array();
    for (int i = 0; i < 40; ++i)
        runs.push_back({{"at", 1000.0 + i}, {"afterRaw", 5000 + i}});
    writeCalibrationFile(
        {{"phase", "idle"}, {"startedAt", 0}, {"phaseSince", 0}, {"soakBanked", 0}, {"runs", runs}});
    ChargeService service(mac);
    service.writeConfig(
        {{"limit", 80}, {"calibrate", true}, {"calDrain", 50}, {"calSoakMinutes", 1}, {"topUp", true}});
    ASSERT_TRUE(service.start());

    // Fill: charging allowed toward 100 % (off the adapter it waits); a
    // pending top-up is dropped.
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return phaseOf(s) == "fill"; }))
        << service.diagnosis();
    EXPECT_EQ(calibrationFile()["phase"], "fill");
    EXPECT_TRUE(calibrationFile().contains("before"));
    EXPECT_EQ(service.status()["cal"]["drainTarget"], 50);
    EXPECT_EQ(service.status()["cal"]["soakSeconds"], 60);
    EXPECT_TRUE(
        service.waitFor([](const Json&, const Json&) { return ChargeService::config()["topUp"] == false; }));
    EXPECT_NE(service.log().find("calibration started — capacity before: "), std::string::npos);

    // Drain: at 100 % the adapter is cut until the floor.
    ASSERT_TRUE(mac.plug());
    ASSERT_TRUE(mac.set("percent", 100));
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return phaseOf(s) == "drain" && s["state"] == "discharge" && m["keys"].value("CHIE", "") == "08";
    })) << service.diagnosis();
    EXPECT_EQ(calibrationFile()["phase"], "drain");

    // Refill at the floor, then a minute of soak at 100 %, then back down to the limit.
    ASSERT_TRUE(mac.set("percent", 50));
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return phaseOf(s) == "refill" && s["state"] == "allow" && m["keys"].value("CHIE", "") == "00";
    })) << service.diagnosis();
    ASSERT_TRUE(mac.set("percent", 100));
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) {
        return phaseOf(s) == "restore" && s["state"] == "discharge";
    })) << service.diagnosis();
    EXPECT_EQ(calibrationFile()["phase"], "restore");
    ASSERT_TRUE(mac.set("percent", 80));
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) {
        return phaseOf(s) == "idle" && s["cal"]["runs"].size() == 40 && s["state"] == "hold";
    })) << service.diagnosis();

    const Json file = calibrationFile();
    EXPECT_EQ(file["phase"], "idle");
    EXPECT_FALSE(file.contains("before"));
    ASSERT_EQ(file["runs"].size(), 40u);
    EXPECT_EQ(file["runs"][0]["at"], 1001.0) << "the oldest run dropped";
    const Json run = file["runs"][39];
    for (const char* key :
         {"beforeRaw", "afterRaw", "beforeNominal", "afterNominal", "design", "cyclesBefore", "cyclesAfter"})
        EXPECT_TRUE(run.contains(key) && run[key].is_number_integer()) << key << " in " << run.dump();
    EXPECT_EQ(service.status()["cal"]["runs"][39], run);
    EXPECT_FALSE(service.status()["cal"].contains("drainTarget")) << "idle: only phase and runs";
    EXPECT_TRUE(service.waitFor(
        [](const Json&, const Json&) { return ChargeService::config()["calibrate"] == false; }));

    const std::string log = service.log();
    std::size_t at = 0;
    for (const char* line :
         {"calibration started", "calibration → drain", "calibration → refill", "calibration → soak",
          "calibration → restore", "calibration finished — capacity "}) {
        at = log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_NE(log.find("  cal=drain→50%  batt 100%"), std::string::npos);
}

// A phase whose condition is not met within 3 days stops the run as stalled;
// withdrawing the request cancels a run without a failure.
TEST(CalibrationScenario, AStallAfterThreeDaysAndACancel) {
    MacSim mac("single-key", speed, {"--percent", "50", "--unplugged"});
    ASSERT_TRUE(mac.running()) << mac.error();
    const double now = mac.status().value("time", 0.0);
    writeCalibrationFile({{"phase", "fill"},
                          {"startedAt", now - 300000},
                          {"phaseSince", now - 259300},
                          {"soakBanked", 0},
                          {"runs", Json::array()}});
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"calibrate", true}});
    ASSERT_TRUE(service.start());

    ASSERT_TRUE(service.waitForLog("calibration stopped: stalled at the fill step")) << service.diagnosis();
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) {
        return phaseOf(s) == "idle" && s["cal"].contains("lastFailure");
    })) << service.diagnosis();
    EXPECT_EQ(service.status()["cal"]["lastFailure"], (Json{{"reason", "stalled"}, {"phase", "fill"}}));
    EXPECT_EQ(calibrationFile()["lastFailure"], (Json{{"reason", "stalled"}, {"phase", "fill"}}));
    EXPECT_TRUE(service.waitFor(
        [](const Json&, const Json&) { return ChargeService::config()["calibrate"] == false; }));
    EXPECT_EQ(calibrationFile()["runs"], Json::array());

    // A new request starts a run (clearing the failure); its withdrawal cancels it.
    service.writeConfig({{"limit", 80}, {"calibrate", true}});
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return phaseOf(s) == "fill"; }))
        << service.diagnosis();
    EXPECT_FALSE(calibrationFile().contains("lastFailure"));
    service.writeConfig({{"limit", 80}, {"calibrate", false}});
    ASSERT_TRUE(service.waitForLog("calibration cancelled")) << service.diagnosis();
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return phaseOf(s) == "idle"; }));
    EXPECT_FALSE(service.status()["cal"].contains("lastFailure"));
    EXPECT_FALSE(calibrationFile().contains("lastFailure"));
    EXPECT_EQ(service.count(service.log(), "calibration stopped"), 1);
}

// The soak's banked time is kept only when a phase begins: a restart during
// the soak counts it again from 0.
TEST(CalibrationScenario, ARestartDuringTheSoakCountsItAgainFromZero) {
    MacSim mac("single-key", speed, {"--percent", "100"});
    ASSERT_TRUE(mac.running()) << mac.error();
    const double now = mac.status().value("time", 0.0);
    writeCalibrationFile({{"phase", "soak"},
                          {"startedAt", now - 7200},
                          {"phaseSince", now - 60},
                          {"soakBanked", 0},
                          {"runs", Json::array()}});
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"calibrate", true}, {"calSoakMinutes", 60}});
    // Three minutes into the soak, and not a late machine's ten more (the hour
    // passes in six real seconds), the service stops.
    ASSERT_TRUE(service.startPaused());
    ASSERT_TRUE(mac.resumeFor(180));
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) {
        return phaseOf(s) == "soak" && s["cal"].value("soakBanked", 0) >= 120;
    })) << service.diagnosis();
    EXPECT_EQ(service.stop(), 0);
    EXPECT_EQ(calibrationFile()["phase"], "soak");
    EXPECT_EQ(calibrationFile()["soakBanked"], 0);

    std::filesystem::remove(ChargeService::logPath());
    ASSERT_TRUE(mac.resume());
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForLog("calibration → restore", 1, std::chrono::seconds(60)))
        << service.diagnosis();
    // The whole hour again from the restart: a late tick only banks less.
    const auto started = ChargeService::stampOf(service.log(), "tovrin-daemon started");
    const auto restored = ChargeService::stampOf(service.log(), "calibration → restore");
    ASSERT_TRUE(started && restored) << service.log();
    EXPECT_GE(*restored - *started, 3600) << service.log();
    EXPECT_EQ(service.count(service.log(), "calibration → soak"), 0) << "the phase carries on";
}

} // namespace
