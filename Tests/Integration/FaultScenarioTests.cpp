// The charge service attacked on the simulated Mac: controller outages, a Mac
// that restarts, drifting keys, hostile files and signals. Each ends with the
// battery back under the service's control, said once in the log.
#include "ChargeService.hpp"

#include <gtest/gtest.h>

namespace {

using tovrin::test::Json;
using tovrin::test::MacSim;

using tovrin::test::key;

int percent(const Json& mac) {
    return mac["battery"].value("percent", -1);
}

constexpr const char* controllerGone = "⚠️ AppleSMC is not answering";
constexpr const char* controllerBack = "AppleSMC answers again — connection reopened";
// The controller's return is acted on at the next heartbeat (12 s); this leaves
// room for a loaded machine and is still far from the hours the fault lasted.
constexpr double backWithin = 120;

// The cut of a forced discharge outlives a controller outage; the battery must
// not run to empty once the controller is back.
TEST(FaultScenario, ACutLeftByAControllerOutageIsClearedWhenItComesBack) {
    MacSim mac("single-key", 60, {"--percent", "82"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"discharge", true}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitFor(
        [](const Json& s, const Json& m) {
            return s["state"] == "discharge" && key(m, "CHIE") == "08" && percent(m) <= 81;
        },
        std::chrono::seconds(60)))
        << service.diagnosis();

    ASSERT_TRUE(mac.fault("no-controller"));
    ASSERT_TRUE(service.runFor(60));
    // Cut off from the controller the Mac runs on its battery, which macOS reports as unplugged.
    ASSERT_TRUE(mac.set("speed", 600));
    ASSERT_TRUE(mac.waitFor([](const Json& m) { return percent(m) <= 70; }, std::chrono::seconds(60)));
    EXPECT_EQ(service.status()["state"], "discharge") << "the state the controller still holds";

    ASSERT_TRUE(mac.set("speed", 60));
    ASSERT_TRUE(mac.fault("no-controller", false));
    EXPECT_TRUE(service.waitWithin(backWithin, [](const Json& s, const Json& m) {
        return s["state"] == "allow" && key(m, "CHIE") == "00" && key(m, "CHTE") == "00000000";
    })) << service.diagnosis();
    const auto log = service.log();
    EXPECT_EQ(service.count(log, controllerGone), 1);
    EXPECT_EQ(service.count(log, controllerBack), 1);
}

// An allow that could not be written is not taken for done.
TEST(FaultScenario, AnAllowThatFailedIsWrittenWhenTheControllerComesBack) {
    MacSim mac("single-key", 60, {"--percent", "85"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "hold" && key(m, "CHTE") == "01000000";
    })) << service.diagnosis();

    ASSERT_TRUE(mac.fault("no-controller"));
    ASSERT_TRUE(mac.set("percent", 70));
    ASSERT_TRUE(service.runFor(120));
    EXPECT_EQ(service.status()["state"], "hold") << "the state the controller still holds";
    EXPECT_EQ(service.count(service.log(), "→ state: allow"), 0);
    // The light could not be read either, which is no sign that macOS took it back.
    EXPECT_EQ(service.count(service.log(), "LED reprise"), 0) << service.log();

    ASSERT_TRUE(mac.fault("no-controller", false));
    EXPECT_TRUE(service.waitWithin(backWithin, [](const Json& s, const Json& m) {
        return s["state"] == "allow" && key(m, "CHTE") == "00000000";
    })) << service.diagnosis();
    const auto log = service.log();
    EXPECT_EQ(service.count(log, controllerGone), 1);
    EXPECT_EQ(service.count(log, controllerBack), 1);
}

// A refused write is no state change either: the cut that could not be
// cleared is cleared once the controller takes writes again.
TEST(FaultScenario, ARefusedCutClearIsRetriedUntilItIsTaken) {
    MacSim mac("key-pair-ch0i", 60, {"--percent", "82"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"discharge", true}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "discharge" && key(m, "CH0I") == "01";
    })) << service.diagnosis();

    ASSERT_TRUE(mac.fault("refuse:CH0I"));
    // At the limit the discharge should end, but the cut cannot be cleared.
    ASSERT_TRUE(mac.waitFor([](const Json& m) { return percent(m) <= 80; }, std::chrono::seconds(60)));
    ASSERT_TRUE(service.runFor(120));
    EXPECT_EQ(service.status()["state"], "discharge") << "the state the controller still holds";
    EXPECT_EQ(
        service.count(service.log(), "⚠️ could not apply state hold: the controller refused a write"), 1);

    ASSERT_TRUE(mac.fault("refuse:CH0I", false));
    EXPECT_TRUE(service.waitWithin(backWithin, [](const Json& s, const Json& m) {
        return s["state"] != "discharge" && key(m, "CH0I") == "00";
    })) << service.diagnosis();
}

// The simulated Mac restarts under the service: the controller connection and
// the power and sleep subscriptions are made again.
TEST(FaultScenario, AfterTheMacRestartsTheServiceReconnects) {
    auto first = std::make_unique<MacSim>("single-key", 60, std::vector<std::string>{"--percent", "85"});
    ASSERT_TRUE(first->running()) << first->error();
    ChargeService service(*first);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "hold" && key(m, "CHTE") == "01000000";
    })) << service.diagnosis();
    first->stop();
    first.reset();

    MacSim second("single-key", 60, {"--percent", "60"});
    ASSERT_TRUE(second.running()) << second.error();
    ASSERT_EQ(second.key("CHTE"), "01000000"); // kept across the restart
    service.follow(second);
    EXPECT_TRUE(service.waitWithin(backWithin, [](const Json& s, const Json& m) {
        return s["state"] == "allow" && key(m, "CHTE") == "00000000";
    })) << service.diagnosis();
    ASSERT_TRUE(service.waitForLog("power and sleep notifications back")) << service.diagnosis();
    const auto log = service.log();
    EXPECT_EQ(service.count(log, "⚠️ power and sleep notifications ended"), 1);
    EXPECT_EQ(service.count(log, "AppleSMC connection reopened"), 1);

    // Registered for sleep again: the sleep waits for its acknowledgement.
    const Json slept = second.sleep();
    ASSERT_TRUE(slept.value("ok", false)) << slept.dump();
    bool acknowledged = false;
    for (const auto& ack : slept["acks"])
        if (ack.value("pid", 0) == service.pid() && !ack.value("timedOut", true)) acknowledged = true;
    EXPECT_TRUE(acknowledged) << slept.dump();
    ASSERT_TRUE(second.wake());
}

// A key the firmware keeps putting back: one verdict for the hold, not one per tick.
TEST(FaultScenario, ADriftingKeyGetsOneVerdict) {
    MacSim mac("single-key", 600, {"--percent", "80"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.fault("drift:CHTE"));
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    const std::string condemned =
        "⚠️ the limit has no effect: charging continues despite the stop we asked for (CHTE)";
    ASSERT_TRUE(service.waitForLog(condemned, 1, std::chrono::seconds(60))) << service.diagnosis();
    ASSERT_TRUE(service.runFor(1800));
    const auto log = service.log();
    EXPECT_EQ(service.count(log, condemned), 1);
    EXPECT_EQ(service.count(log, "limit verified"), 0);
    EXPECT_EQ(service.status()["gateVerified"], false);
}

// A config.json far larger than any configuration is not parsed (it held the
// loop, and a signal's hand-back, for seconds): the defaults apply, said once.
TEST(FaultScenario, AnOversizedConfigIsNotReadAndSaidOnce) {
    MacSim mac("single-key", 600, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 60}, {"padding", std::string(70 * 1024, 'x')}});
    ASSERT_TRUE(service.start());
    const std::string warning = "is larger than 64 KiB — not read; the defaults apply";
    ASSERT_TRUE(service.waitForLog(warning)) << service.diagnosis();
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["limit"] == 80; }))
        << service.diagnosis();
    ASSERT_TRUE(service.runFor(600));
    EXPECT_EQ(service.count(service.log(), warning), 1);

    service.writeConfig({{"limit", 60}});
    EXPECT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["limit"] == 60; }))
        << service.diagnosis();
}

// A request that cannot be cleared in the file is acted on once, not at every tick.
TEST(FaultScenario, AOneShotRequestIsHandledOnceWhenTheFileCannotBeRewritten) {
    MacSim mac("single-key", 600, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    // A name so long that no temporary file fits beside it: the file reads, but is never replaced.
    const std::string name = std::string(250, 'c') + ".json";
    std::filesystem::create_directories(ChargeService::dataDir());
    std::ofstream(ChargeService::dataDir() / name) << Json{{"limit", 80}, {"resetStats", true}}.dump();
    ASSERT_TRUE(service.start({"--config", "/Library/Application Support/Tovrin/" + name}));
    ASSERT_TRUE(service.waitForLog("stats reset")) << service.diagnosis();
    ASSERT_TRUE(service.runFor(600));
    const auto log = service.log();
    EXPECT_EQ(service.count(log, "stats reset"), 1);
    EXPECT_EQ(service.count(log, "could not be rewritten"), 1);

    // Once the file shows it cleared (read by the service: the limit it
    // carries is published), a new request counts again.
    std::ofstream(ChargeService::dataDir() / name) << Json{{"limit", 79}, {"resetStats", false}}.dump();
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["limit"] == 79; }))
        << service.diagnosis();
    std::ofstream(ChargeService::dataDir() / name) << Json{{"limit", 80}, {"resetStats", true}}.dump();
    EXPECT_TRUE(service.waitForLog("stats reset", 2)) << service.diagnosis();
}

// The root service follows no link planted in its directories: not to read a
// root-only file as its config, not to write its files or its log elsewhere.
TEST(FaultScenario, LinksInTheServiceDirectoriesAreNotFollowed) {
    MacSim mac("single-key", 600, {"--percent", "70"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    namespace fs = std::filesystem;
    const fs::path root = tovrin::test::systemRoot();
    const fs::path secret = root / "secret.json";
    std::ofstream(secret) << Json{{"limit", 55}}.dump();
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(ChargeService::dataDir());
    fs::create_symlink(secret, ChargeService::dataDir() / "config.json");
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s.contains("limit"); }))
        << service.diagnosis();
    EXPECT_EQ(service.status()["limit"], 80) << "the defaults, not the linked file";
    ASSERT_TRUE(service.stop());

    // The data and log directories replaced by links to elsewhere.
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directories(elsewhere / "data");
    fs::create_directories(elsewhere / "logs");
    fs::remove_all(ChargeService::dataDir());
    fs::remove_all(ChargeService::logPath().parent_path());
    fs::create_directory_symlink(elsewhere / "data", ChargeService::dataDir());
    fs::create_directory_symlink(elsewhere / "logs", ChargeService::logPath().parent_path());
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(mac.waitFor([&](const Json&) {
        return service.count(service.out(), "is a symbolic link — nothing is written through it") > 0;
    })) << service.out();
    ASSERT_TRUE(service.runFor(120));
    EXPECT_TRUE(fs::is_empty(elsewhere / "data"));
    EXPECT_TRUE(fs::is_empty(elsewhere / "logs"));
    EXPECT_EQ(service.count(service.out(), "is a symbolic link — nothing is written through it"), 1);
    EXPECT_NE(service.err().find("is a symbolic link, not followed — logging to standard output only"),
              std::string::npos)
        << service.err();
}

// Every signal a person or the system may send to end a process hands charging back as SIGTERM does.
class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, HandsChargingBackLikeSIGTERM) {
    MacSim mac("single-key", 60, {"--percent", "85"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "hold" && key(m, "CHTE") == "01000000";
    })) << service.diagnosis();
    EXPECT_EQ(service.stop(GetParam()), 0);
    EXPECT_EQ(mac.key("CHTE"), "00000000");
    EXPECT_EQ(service.count(service.log(), "Signal " + std::to_string(GetParam()) +
                                               ": charging, adapter and LED restored, exiting."),
              1);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2),
                         [](const auto& info) { return "Signal" + std::to_string(info.param); });

} // namespace
