/*
 * Exercises the service's start and exit steps against a fake controller. restoreOnExit hands the
 * charge keys and the light back, and clearLeftoverAdapterCut clears a cut left set. presentState
 * reads the state back from the keys, probedKeys lists the keys to probe, startLine formats the
 * first log line, and bundleToWatch picks the bundle to watch. The Service fixture resets the fake
 * and the globals that these functions read before each test, so a test sets only the keys and
 * gate it needs.
 */
#include "Daemon/Gate/RestoreOnExit.hpp"
#include "Daemon/Startup/Startup.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "FakeController.hpp"

#include <gtest/gtest.h>
#include <set>

namespace {

using Bytes = std::vector<uint8_t>;
using Mechanism = ChargeGate::Mechanism;
using AdapterCut = ChargeGate::AdapterCut;
using Writes = std::vector<std::pair<std::string, Bytes>>;

// A nonzero gConn marks the controller as open. gGate empty means no gate was found.
struct Service : ::testing::Test {
    void SetUp() override {
        fake::reset();
        gConn = 7;
        gGate.reset();
        gLedSupported = false;
        gScheduledWake.reset();
    }
    // A reference to the single shared fake; fake::reset clears its keys, write record and refusal
    // flags.
    fake::Controller& mac = fake::controller();
};

// Expected order: the CHIE cut is cleared first, then CHTE is zeroed to allow charging, and ACLC
// is zeroed last. ACLC is written only because gLedSupported is true.
TEST_F(Service, RestoreClearsTheCutBeforeAllowingAndHandsTheLightBackLast) {
    mac.set("CHTE", {1, 0, 0, 0});
    mac.set("CHIE", {8});
    mac.set("ACLC", {3});
    gGate = ChargeGate{Mechanism::singleKey, AdapterCut::chie};
    gLedSupported = true;
    EXPECT_TRUE(restoreOnExit());
    EXPECT_EQ(mac.writes, (Writes{{"CHIE", {0}}, {"CHTE", {0, 0, 0, 0}}, {"ACLC", {0}}}));
}

// Whichever one key refuses, the two others are still written, so a single failure stops nothing
// after it. The result is still false.
TEST_F(Service, RestoreSaysSoWhenAnyHandBackWriteFailsYetTriesEveryOne) {
    for (const char* refusing : {"CHIE", "CHTE", "ACLC"}) {
        // Resetting inside the loop drops the previous round's writes and refusal flag.
        fake::reset();
        mac.set("CHTE", {1, 0, 0, 0});
        mac.set("CHIE", {8});
        mac.set("ACLC", {3});
        mac.keys[refusing].refusesWrites = true;
        gGate = ChargeGate{Mechanism::singleKey, AdapterCut::chie};
        gLedSupported = true;
        EXPECT_FALSE(restoreOnExit()) << refusing;
        EXPECT_EQ(mac.writtenNames().size(), 2u) << refusing;
    }
}

// A missing gate and a gConn of 0 each stop restoreOnExit before any controller call, reads
// included.
TEST_F(Service, RestoreTouchesNothingWithoutAGateOrAnOpenController) {
    mac.set("CHTE", {1, 0, 0, 0});
    mac.set("ACLC", {3});
    gLedSupported = true;
    restoreOnExit(); // locked system: no gate
    gGate = ChargeGate{Mechanism::singleKey, AdapterCut::none};
    gConn = 0;
    restoreOnExit(); // the controller was never opened
    EXPECT_EQ(mac.calls, 0);
}

// A keyPair gate hands back CH0B and CH0C. ACLC is left unwritten because gLedSupported keeps its
// false from SetUp.
TEST_F(Service, RestoreLeavesTheLightAloneWhenItCannotBeDriven) {
    mac.set("CH0B", {2});
    mac.set("CH0C", {2});
    mac.set("ACLC", {3});
    gGate = ChargeGate{Mechanism::keyPair, AdapterCut::none};
    EXPECT_TRUE(restoreOnExit());
    EXPECT_EQ(mac.writtenNames(), (std::vector<std::string>{"CH0B", "CH0C"}));
}

// Only CHIE reading exactly 8 counts as a cut found set. Values 0 and 1, an empty value and a
// missing key all give no line and no write. A refused write gives the warning line and records
// nothing.
TEST_F(Service, LeftoverAdapterCutIsClearedOnlyWhenCHIEHoldsTheCut) {
    struct Case {
        std::optional<Bytes> chie;
        bool refuses;
        std::vector<std::string> lines;
        Writes writes;
    } cases[] = {
        {Bytes{8}, false, {"adapter cut found set, restored"}, {{"CHIE", {0}}}},
        {Bytes{8}, true, {"\u26A0\uFE0F adapter cut found set, and could not be restored"}, {}},
        {Bytes{0}, false, {}, {}},
        {Bytes{1}, false, {}, {}},
        {Bytes{}, false, {}, {}},
        {std::nullopt, false, {}, {}},
    };
    for (const auto& c : cases) {
        fake::reset();
        // CH0I holds 1 in every case, yet no write to it is ever expected.
        mac.set("CH0I", {1}); // another cut key is never looked at
        if (c.chie) mac.set("CHIE", *c.chie);
        if (c.refuses) mac.keys["CHIE"].refusesWrites = true;
        // The index of the failing case is printed through pointer subtraction.
        EXPECT_EQ(clearLeftoverAdapterCut(), c.lines) << (&c - cases);
        EXPECT_EQ(mac.writes, c.writes) << (&c - cases);
    }
}

// Without a gate the state is allow whatever the keys hold. For singleKey, CHTE {1,0,0,0} with
// CHIE 8 reads as discharge, with CHIE 0 as hold, and a zeroed CHTE reads as allow even with CHIE
// 8. A keyPair gate with CH0I set reads as discharge.
TEST_F(Service, StateIsReadBackFromTheController) {
    struct Case {
        std::optional<ChargeGate> gate;
        std::map<std::string, Bytes> keys;
        ChargeState state;
    } cases[] = {
        {std::nullopt, {{"CHTE", {1, 0, 0, 0}}, {"CHIE", {8}}}, ChargeState::allow},
        {ChargeGate{Mechanism::singleKey, AdapterCut::chie},
         {{"CHTE", {1, 0, 0, 0}}, {"CHIE", {8}}},
         ChargeState::discharge},
        {ChargeGate{Mechanism::singleKey, AdapterCut::chie},
         {{"CHTE", {1, 0, 0, 0}}, {"CHIE", {0}}},
         ChargeState::hold},
        {ChargeGate{Mechanism::singleKey, AdapterCut::none},
         {{"CHTE", {0, 0, 0, 0}}, {"CHIE", {8}}},
         ChargeState::allow},
        {ChargeGate{Mechanism::keyPair, AdapterCut::ch0i},
         {{"CH0B", {2}}, {"CH0C", {2}}, {"CH0I", {1}}},
         ChargeState::discharge},
    };
    for (const auto& c : cases) {
        fake::reset();
        for (const auto& [key, value] : c.keys)
            mac.set(key, value);
        EXPECT_EQ(presentState(c.gate), c.state) << (&c - cases);
    }
}

// Keys come in a fixed order: the gate's own, then ACLC, AC-W and TB0T, with bfG0 only for
// nativeLimit. A key the readable check rejects is dropped, as AC-W is after the erase. With no
// gate, only the shared keys remain.
TEST(StartUp, ProbedKeysInTheirOrder) {
    std::set<std::string> present = {"CHTE", "CHIE", "ACLC", "TB0T", "bfG0", "AC-W"};
    auto readable = [&](std::string_view key) { return present.count(std::string(key)) > 0; };
    EXPECT_EQ(probedKeys(ChargeGate{Mechanism::singleKey, AdapterCut::chie}, readable),
              (std::vector<std::string>{"CHTE", "CHIE", "ACLC", "AC-W", "TB0T"}));
    EXPECT_EQ(probedKeys(ChargeGate{Mechanism::nativeLimit, AdapterCut::none}, readable),
              (std::vector<std::string>{"ACLC", "AC-W", "TB0T", "bfG0"}));
    present.erase("AC-W");
    EXPECT_EQ(probedKeys(std::nullopt, readable), (std::vector<std::string>{"ACLC", "TB0T"}));
}

// The gate picks the charging and discharge wording, and the LED flag gives "LED OK" or "LED off".
// Without a gate, the line names the macOS version passed as the third field.
TEST(StartUp, StartLine) {
    const std::string head = "tovrin-daemon started (event-driven) \u2014 config /c.json. charging via ";
    struct Case {
        std::optional<ChargeGate> gate;
        bool led;
        ChargeState state;
        std::string tail;
    } cases[] = {
        {ChargeGate{Mechanism::singleKey, AdapterCut::chie}, true, ChargeState::discharge,
         "CHTE, discharge CHIE, LED OK, history /h, state=discharge"},
        {ChargeGate{Mechanism::keyPair, AdapterCut::none}, false, ChargeState::hold,
         "CH0B+CH0C, discharge off, LED off, history /h, state=hold"},
        {ChargeGate{Mechanism::nativeLimit, AdapterCut::none}, true, ChargeState::allow,
         "macOS, discharge macOS, LED OK, history /h, state=allow"},
        {std::nullopt, false, ChargeState::allow,
         "nothing: macOS 27 closed the keys Tovrin writes, observing only, discharge off, LED off, history "
         "/h, "
         "state=allow"},
    };
    // The fields are the config path, the gate, the macOS version, LED support, the history path
    // and the state.
    for (const auto& c : cases)
        EXPECT_EQ(startLine({"/c.json", c.gate, 27, c.led, "/h", c.state}), head + c.tail);
}

// An explicit path is always returned. Otherwise a bundle is watched only when the flag is true
// and the executable lies inside a .app, and the .app directory is returned.
TEST(StartUp, BundleToWatch) {
    const std::string inside = "/Applications/Tovrin.app/Contents/MacOS/tovrin-daemon";
    EXPECT_EQ(bundleToWatch(std::nullopt, true, inside), "/Applications/Tovrin.app");
    EXPECT_EQ(bundleToWatch(std::nullopt, false, inside), std::nullopt);
    EXPECT_EQ(bundleToWatch(std::nullopt, true, "/usr/local/bin/tovrin-daemon"), std::nullopt);
    EXPECT_EQ(bundleToWatch("/Other.app", true, inside), "/Other.app");
    EXPECT_EQ(bundleToWatch("/Other.app", false, ""), "/Other.app");
}

} // namespace
