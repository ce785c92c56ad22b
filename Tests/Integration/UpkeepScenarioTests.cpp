#include "ChargeService.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace {

using tovrin::test::Json;
using tovrin::test::MacSim;

using tovrin::test::key;

// Seconds of the Mac's clock between the log lines holding `first` and `second`.
std::optional<double> secondsBetween(const std::string& log, const std::string& first,
                                     const std::string& second) {
    auto a = ChargeService::stampOf(log, first), b = ChargeService::stampOf(log, second);
    if (!a || !b) return std::nullopt;
    return *b - *a;
}

TEST(UpkeepScenario, HoldVerifiedOnAWorkingController) {
    // Slow enough that two minutes last twenty real seconds: more than a
    // loaded machine runs the heartbeat late.
    MacSim mac("single-key", 6, {"--percent", "80"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s.value("gateVerified", false); }));
    const auto log = service.log();
    EXPECT_EQ(service.count(log, "limit verified: charging really does stop"), 1);
    const auto took = secondsBetween(log, "→ state: hold", "limit verified");
    ASSERT_TRUE(took);
    // 15 s of proof, and well before the two minutes that condemn a gate.
    EXPECT_GE(*took, 15);
    EXPECT_LT(*took, 120);
}

TEST(UpkeepScenario, IgnoredInhibitIsCondemnedAfterTwoMinutes) {
    MacSim mac("single-key", 600, {"--percent", "80"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.fault("inhibit-ignored"));
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"hysteresis", 20}});
    ASSERT_TRUE(service.start());
    const std::string warning =
        "⚠️ the limit has no effect: charging continues despite the stop we asked for (CHTE)";
    ASSERT_TRUE(service.waitForLog(warning, 1, std::chrono::seconds(30))) << service.diagnosis();
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s.contains("gateVerified"); }));
    EXPECT_EQ(service.status()["gateVerified"], false);
    const auto took = secondsBetween(service.log(), "→ state: hold", warning);
    ASSERT_TRUE(took);
    EXPECT_GE(*took, 120);
    EXPECT_EQ(service.log().find("limit verified"), std::string::npos);
    ASSERT_TRUE(service.runFor(120));
    EXPECT_EQ(service.count(service.log(), warning), 1);
}

struct DriftingGate {
    const char* profile;
    const char* key;       // the key the firmware puts back
    const char* driftLine; // said once a hold; the band is armed again silently
    const char* stopped;   // the key's value while charging is stopped
};

void PrintTo(const DriftingGate& gate, std::ostream* out) {
    *out << gate.profile;
}

class DriftedGate : public testing::TestWithParam<DriftingGate> {};

// A gate that keeps drifting open is rewritten at every tick and judged once a
// hold: at most one verdict each way, not a verdict that flips at every rewrite.
TEST_P(DriftedGate, RewrittenWithOnePairOfLinesPerHold) {
    const auto& gate = GetParam();
    MacSim mac(gate.profile, 600, {"--percent", "80"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.fault(std::string("drift:") + gate.key)); // every write is put back a moment later
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start());
    // Rewritten on every tick that finds it open.
    EXPECT_TRUE(mac.waitFor([&](const Json&) { return mac.writes().size() > 3; })) << service.diagnosis();
    // An hour of the Mac's clock: some three hundred ticks, each finding the gate open again.
    ASSERT_TRUE(service.runFor(3600));
    const auto log = service.log();
    EXPECT_EQ(service.count(log, "gate found open"), *gate.driftLine ? 1 : 0) << log;
    if (*gate.driftLine) {
        EXPECT_EQ(service.count(log, gate.driftLine), 1) << log;
    }
    EXPECT_EQ(service.count(log, "the limit has no effect"), 1) << log;
    EXPECT_LE(service.count(log, "limit verified"), 1) << log;
    EXPECT_EQ(service.status()["state"], "hold");

    ASSERT_TRUE(mac.fault(std::string("drift:") + gate.key, false));
    EXPECT_TRUE(service.waitFor([&](const Json&, const Json& m) { return key(m, gate.key) == gate.stopped; }))
        << service.diagnosis();
}

INSTANTIATE_TEST_SUITE_P(
    UpkeepScenario, DriftedGate,
    testing::Values(DriftingGate{"single-key", "CHTE",
                                 "gate found open during a hold — closing it again (CHTE)", "01000000"},
                    DriftingGate{"firmware-band", "bfF0", "", "02"}),
    [](const auto& info) {
        std::string name = info.param.profile;
        std::erase(name, '-');
        return name;
    });

TEST(UpkeepScenario, AdapterCutGivenUpAfterSixLosses) {
    MacSim mac("single-key", 600, {"--percent", "90"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.fault("cut-springs-back"));
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"discharge", true}});
    ASSERT_TRUE(service.start());
    // The cut comes back 3 simulated seconds after each write, and the service
    // rewrites it at the power event that follows. On a loaded machine those
    // events can come so late (in simulated time) that the battery, which
    // never runs down meanwhile, is given up on first: both are right.
    const std::string lost = "⚠️ forced discharge has no effect: the adapter cut will not stay written";
    const std::string flat = "⚠️ forced discharge has no effect: the battery is not running down";
    ASSERT_TRUE(mac.waitFor(
        [&](const Json&) {
            const auto log = service.log();
            return log.find(lost) != std::string::npos || log.find(flat) != std::string::npos;
        },
        std::chrono::seconds(20)))
        << service.diagnosis();
    // The tick that gives up still publishes its own decision; the next one holds.
    ASSERT_TRUE(service.waitFor(
        [](const Json& s, const Json&) { return s["dischargeFailed"] == true && s["discharge"] == false; }));
    const auto log = service.log();
    EXPECT_EQ(service.count(log, lost) + service.count(log, flat), 1) << log;
    const int attempts = service.count(log, "adapter cut released — writing it back (CHIE, attempt ");
    // Five rewrites, and the sixth loss gives up; given up earlier, fewer.
    if (service.count(log, lost)) {
        EXPECT_EQ(attempts, 5) << log;
    }
    EXPECT_LE(attempts, 5) << log;
    for (int attempt = 1; attempt <= attempts; ++attempt)
        EXPECT_EQ(service.count(log, "adapter cut released — writing it back (CHIE, attempt " +
                                         std::to_string(attempt) + ")"),
                  1);
    EXPECT_EQ(service.status()["state"], "hold");
    EXPECT_EQ(service.status()["discharge"], false);

    // Unplugging re-arms it.
    ASSERT_TRUE(mac.unplug());
    EXPECT_TRUE(service.waitForLog("forced discharge re-armed (adapter unplugged)"));
}

// An adapter cut that the controller never takes, plugged in above the limit:
// the stop of charging that comes with the discharge stays, the discharge is
// given up for a hold, and the battery never charges.
TEST(UpkeepScenario, ARefusedAdapterCutStillStopsCharging) {
    MacSim mac("single-key", 600, {"--percent", "90"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.fault("refuse:CHIE"));
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"discharge", true}});
    ASSERT_TRUE(service.start());
    // The battery charges until the service's first tick (at 600 times real speed
    // it may gain a point first): from the charge the service first reports on,
    // it must not gain any.
    std::optional<int> first;
    int peak = 0;
    auto charge = [&](const Json& m) { peak = std::max(peak, m["battery"].value("percent", 0)); };
    ASSERT_TRUE(service.waitFor([&](const Json& s, const Json& m) {
        if (!s.contains("state")) return false;
        if (!first) first = s.value("pct", 0);
        charge(m);
        return s["state"] == "hold" && s["dischargeFailed"] == true;
    })) << service.diagnosis();
    // Twenty minutes of the Mac's time, in which charging would have added some 3 %.
    const double until = mac.status().value("time", 0.0) + 1200;
    ASSERT_TRUE(mac.waitFor(
        [&](const Json& m) {
            charge(m);
            return m.value("time", 0.0) >= until;
        },
        std::chrono::seconds(30)));
    EXPECT_LE(peak, *first) << service.diagnosis();
    EXPECT_EQ(service.status()["state"], "hold");
    EXPECT_EQ(mac.key("CHTE"), "01000000");
    // Given up on either ground (see AdapterCutGivenUpAfterSixLosses), once;
    // the cut that never took needs no clearing, so the hold was written.
    const auto log = service.log();
    EXPECT_EQ(service.count(log, "⚠️ forced discharge has no effect"), 1) << log;
    EXPECT_EQ(service.count(log, "could not apply state"), 0) << log;
}

TEST(UpkeepScenario, DischargeThatDoesNotRunDownIsGivenUp) {
    MacSim mac("single-key", 600, {"--percent", "90"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.fault("cut-no-discharge"));
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"discharge", true}});
    ASSERT_TRUE(service.start());
    // The discharge lasts a simulated minute, a fraction of a real second: the
    // log, not a look at status.json, shows that it happened.
    ASSERT_TRUE(
        service.waitForLog("⚠️ forced discharge has no effect: the battery is not running down ("))
        << service.diagnosis();
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json& m) {
        return s["state"] == "hold" && s["dischargeFailed"] == true && key(m, "CHIE") == "00";
    }));
    const auto took = secondsBetween(service.log(), "→ state: discharge", "the battery is not running down");
    ASSERT_TRUE(took);
    EXPECT_GE(*took, 60);

    // A changed setting re-arms it.
    service.writeConfig({{"limit", 81}, {"discharge", true}});
    EXPECT_TRUE(service.waitForLog("forced discharge re-armed (settings changed)"));
}

TEST(UpkeepScenario, AnIneffectiveDischargeThatCannotBeEndedIsSaidOnce) {
    // Slow until the cut is written: a minute of the Mac's time before the discharge is given up on.
    MacSim mac("single-key", 5, {"--percent", "90"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.fault("cut-no-discharge"));
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"discharge", true}});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitForLog("→ state: discharge")) << service.diagnosis();
    // The cut can be neither taken back nor made to work: the hold that gives
    // up on it fails at every heartbeat, and the warning stays one.
    ASSERT_TRUE(mac.fault("refuse:CHIE"));
    ASSERT_TRUE(mac.set("speed", 600));
    ASSERT_TRUE(service.waitForLog("forced discharge has no effect")) << service.diagnosis();
    ASSERT_TRUE(service.runFor(600)); // twenty heartbeats
    EXPECT_EQ(service.count(service.log(), "forced discharge has no effect"), 1) << service.log();

    // Unplugged, the episode ends; plugged in again, the next one is said again.
    ASSERT_TRUE(mac.fault("refuse:CHIE", false));
    ASSERT_TRUE(mac.unplug());
    ASSERT_TRUE(service.waitForLog("forced discharge re-armed (adapter unplugged)")) << service.diagnosis();
}

} // namespace
