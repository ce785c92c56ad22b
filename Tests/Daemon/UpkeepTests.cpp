#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Gate/Upkeep.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "FakeController.hpp"
#include "TestDir.hpp"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;
using Mechanism = ChargeGate::Mechanism;
using AdapterCut = ChargeGate::AdapterCut;

// Upkeep against a fake controller that the test moves between ticks, as
// macOS or the firmware would.
struct Upkeep : ::testing::Test {
    void SetUp() override {
        fake::reset();
        gConn = 7;
        logDir = dir.host / "Logs";
        LogFile::reset(logDir, LogFile::defaultCap);
        gFirmwareArmed.reset();
        gCutRewrites = 0;
        gDriftLogged = false;
        gDischargeBroken = false;
        gLastPlugged = true;
        mac.set("AC-W", {96});
    }
    void TearDown() override { gGate.reset(); }

    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::istringstream text(slurp(logDir / "daemon.log"));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line.substr(line.find("  ") + 2));
        return lines;
    }
    std::vector<std::pair<std::string, Bytes>> writesOf(const std::string& key) const {
        std::vector<std::pair<std::string, Bytes>> found;
        for (const auto& write : mac.writes)
            if (write.first == key) found.push_back(write);
        return found;
    }

    TestDir dir;
    std::filesystem::path logDir;
    fake::Controller& mac = fake::controller();
};

TEST_F(Upkeep, HoldReclosedEveryTickWithOneLine) {
    gGate = ChargeGate{Mechanism::singleKey, AdapterCut::chie};
    gState = ChargeState::hold;
    for (int tick = 0; tick < 3; ++tick) {
        mac.set("CHTE", {0, 0, 0, 0}); // cleared behind the service's back
        reassertState();
    }
    EXPECT_EQ(logLines(),
              std::vector<std::string>{"gate found open during a hold — closing it again (CHTE)"});
    EXPECT_EQ(writesOf("CHTE").size(), 3u);
    EXPECT_EQ(mac.keys["CHTE"].value, (Bytes{1, 0, 0, 0}));

    reassertState(); // it stayed closed: nothing written
    EXPECT_EQ(writesOf("CHTE").size(), 3u);
}

TEST_F(Upkeep, FirmwareBandArmsSilentlyThenNamesANewBand) {
    gGate = ChargeGate{Mechanism::firmwareBand, AdapterCut::none};
    for (auto key : {"bfF0"})
        mac.set(key, {0});
    for (auto key : {"bfD0", "bfE0"})
        mac.set(key, {0, 0, 0, 0});
    gState = ChargeState::hold;
    gFirmwareUpper = 80, gFirmwareLower = 75;
    reassertState();
    EXPECT_TRUE(logLines().empty());
    EXPECT_EQ(mac.keys["bfF0"].value, Bytes{2});

    mac.writes.clear();
    reassertState(); // armed at these limits and reading so: nothing
    EXPECT_TRUE(mac.writes.empty());

    gFirmwareUpper = 100, gFirmwareLower = 99; // a top-up
    reassertState();
    EXPECT_EQ(logLines(), std::vector<std::string>{"firmware band re-armed at 99–100%"});
    EXPECT_EQ(mac.keys["bfD0"].value, (Bytes{100, 0, 0, 0}));
    EXPECT_EQ(mac.keys["bfE0"].value, (Bytes{99, 0, 0, 0}));

    mac.set("bfF0", {0}); // disarmed by the firmware: armed again without a line
    reassertState();
    EXPECT_EQ(mac.keys["bfF0"].value, Bytes{2});
    EXPECT_EQ(logLines().size(), 1u);

    gState = ChargeState::allow;
    reassertState();
    EXPECT_EQ(gFirmwareArmed, std::nullopt);
}

// The hold's arming starts with the band off: the tick that entered the hold
// must not arm it a second time, or the battery charges in between.
TEST_F(Upkeep, FirmwareBandEnteringAHoldIsArmedOnceInItsTick) {
    gGate = ChargeGate{Mechanism::firmwareBand, AdapterCut::none};
    mac.set("bfF0", {0});
    for (auto key : {"bfD0", "bfE0"})
        mac.set(key, {0, 0, 0, 0});
    gState = ChargeState::allow;
    gFirmwareUpper = 80, gFirmwareLower = 75;
    applyState(ChargeState::hold);
    reassertState();
    EXPECT_EQ(mac.writes,
              (std::vector<std::pair<std::string, Bytes>>{
                  {"bfF0", {0}}, {"bfD0", {80, 0, 0, 0}}, {"bfE0", {75, 0, 0, 0}}, {"bfF0", {2}}}));
}

TEST_F(Upkeep, AdapterCutGivenUpOnItsSixthLoss) {
    gGate = ChargeGate{Mechanism::singleKey, AdapterCut::chie};
    mac.set("CHTE", {1, 0, 0, 0});
    mac.set("CH0B", {0});
    gState = ChargeState::discharge;
    for (int tick = 0; tick < 6; ++tick) {
        mac.set("CHIE", {0}); // the cut springs back
        reassertState();
    }
    std::vector<std::string> expected;
    for (int attempt = 1; attempt <= 5; ++attempt)
        expected.push_back("adapter cut released — writing it back (CHIE, attempt " +
                           std::to_string(attempt) + ")");
    expected.push_back(
        "⚠️ forced discharge has no effect: the adapter cut will not stay written — holding "
        "the charge instead");
    expected.push_back("→ state: hold");
    EXPECT_EQ(logLines(), expected);
    EXPECT_EQ(gState, ChargeState::hold);
    EXPECT_TRUE(gDischargeBroken);
    EXPECT_EQ(mac.keys["CHIE"].value, Bytes{0});
    EXPECT_EQ(gCutRewrites, 0); // the hold starts its own count
}

TEST_F(Upkeep, DischargeKeepsChargingStoppedWithoutALine) {
    gGate = ChargeGate{Mechanism::keyPair, AdapterCut::ch0i};
    mac.set("CH0B", {0});
    mac.set("CH0C", {0});
    mac.set("CH0I", {1});
    gState = ChargeState::discharge;
    reassertState();
    EXPECT_EQ(mac.keys["CH0B"].value, Bytes{2});
    EXPECT_EQ(mac.keys["CH0C"].value, Bytes{2});
    EXPECT_TRUE(logLines().empty());
    EXPECT_EQ(gCutRewrites, 0);
}

TEST_F(Upkeep, ApplyStateWritesInOrderAndRestartsTheJudgement) {
    gGate = ChargeGate{Mechanism::singleKey, AdapterCut::chie};
    mac.set("CHTE", {0, 0, 0, 0});
    mac.set("CHIE", {0});
    gState = ChargeState::allow;
    gCutRewrites = 3;
    gDriftLogged = true;
    gHoldSince = platform::clock::now();

    applyState(ChargeState::discharge);
    EXPECT_EQ(mac.writes,
              (std::vector<std::pair<std::string, Bytes>>{{"CHTE", {1, 0, 0, 0}}, {"CHIE", {8}}}));
    EXPECT_EQ(gCutRewrites, 0);
    EXPECT_FALSE(gDriftLogged);
    EXPECT_EQ(gHoldSince, std::nullopt);

    mac.writes.clear();
    applyState(ChargeState::discharge); // already in force
    EXPECT_TRUE(mac.writes.empty());

    applyState(ChargeState::allow);
    EXPECT_EQ(mac.writes,
              (std::vector<std::pair<std::string, Bytes>>{{"CHIE", {0}}, {"CHTE", {0, 0, 0, 0}}}));
    EXPECT_EQ(logLines(), (std::vector<std::string>{"→ state: discharge", "→ state: allow"}));
}

// The verdict moves only when a hold has had its grace, is logged once per
// change, and outlives the hold that formed it. `held` is how long the hold has
// run when the tick comes; "CHSC" is how the test says whether it charges.
TEST_F(Upkeep, GateVerdictChangesOncePerChangeAndOutlivesItsHold) {
    using namespace std::chrono_literals;
    gGate = ChargeGate{Mechanism::singleKey, AdapterCut::chie};
    gState = ChargeState::hold;
    const std::string verified = "limit verified: charging really does stop";
    const std::string condemned =
        "⚠️ the limit has no effect: charging continues despite the stop we asked for (CHTE)";
    struct Tick {
        const char* what;
        std::optional<Bytes> chsc; // nothing: nothing can tell whether it charges
        platform::clock::Seconds held;
        std::optional<bool> verdict;
        std::vector<std::string> lines;
    };
    const Tick ticks[] = {
        {"nothing tells", std::nullopt, 600s, std::nullopt, {}},
        {"charging within the grace", Bytes{1}, 60s, std::nullopt, {}},
        {"charging after 2 min", Bytes{1}, 130s, false, {condemned}},
        {"still charging", Bytes{1}, 300s, false, {condemned}},
        {"a later hold, stopped but young", Bytes{0}, 1s, false, {condemned}},
        {"a later hold, stopped for 15 s", Bytes{0}, 15s, true, {condemned, verified}},
        {"still stopped", Bytes{0}, 400s, true, {condemned, verified}},
    };
    for (const auto& tick : ticks) {
        if (tick.chsc)
            mac.set("CHSC", *tick.chsc);
        else
            mac.keys.erase("CHSC");
        gHoldSince = platform::clock::now() - std::chrono::duration_cast<std::chrono::seconds>(tick.held);
        verifyGate(true);
        EXPECT_EQ(gGateVerified, tick.verdict) << tick.what;
        EXPECT_EQ(logLines(), tick.lines) << tick.what;
    }

    gHoldSince.reset();
    verifyGate(true); // the first tick of a hold only starts its clock
    EXPECT_NE(gHoldSince, std::nullopt);
    verifyGate(false); // on battery the hold proves nothing
    EXPECT_EQ(gHoldSince, std::nullopt);
    verifyGate(true);
    gState = ChargeState::allow;
    verifyGate(true);
    EXPECT_EQ(gHoldSince, std::nullopt);
    EXPECT_EQ(gGateVerified, true); // the last verdict stays published
}

// Only full-wake time with the adapter in counts towards the discharge's grace.
TEST_F(Upkeep, DischargeGraceRestartsAfterAMaintenanceWakeOrUnplug) {
    using namespace std::chrono_literals;
    gGate = ChargeGate{Mechanism::singleKey, AdapterCut::chie};
    gState = ChargeState::discharge;
    const auto longAgo = platform::clock::now() - 600s;
    struct Tick {
        const char* what;
        ChargeState state;
        Bytes acw;
        bool fullyAwake;
        bool counting; // gCutSince set after the tick
    };
    const Tick ticks[] = {
        {"maintenance wake", ChargeState::discharge, {96}, false, false},
        {"adapter out", ChargeState::discharge, {255}, true, false},
        {"no longer discharging", ChargeState::hold, {96}, true, false},
    };
    for (const auto& tick : ticks) {
        gState = tick.state;
        mac.set("AC-W", tick.acw);
        gCutSince = longAgo;
        verifyDischarge(tick.fullyAwake);
        EXPECT_EQ(gCutSince.has_value(), tick.counting) << tick.what;
    }

    gState = ChargeState::discharge;
    mac.set("AC-W", {96});
    gCutSince.reset();
    verifyDischarge(true); // a full wake starts the grace afresh
    ASSERT_NE(gCutSince, std::nullopt);
    EXPECT_GT(*gCutSince, longAgo);

    gCutSince = longAgo; // without a battery current it is never condemned
    verifyDischarge(true);
    EXPECT_EQ(gState, ChargeState::discharge);
    EXPECT_FALSE(gDischargeBroken);
    EXPECT_TRUE(logLines().empty());
}

} // namespace
