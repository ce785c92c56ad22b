/*
 * Tests charge-gate detection and the controller keys each mechanism reads and writes. detectGate
 * runs on injected DetectionInputs, so key readability, a locked system, native-limit support,
 * uptime and waiting are all scripted without touching a controller. ChargeGate::detect and the
 * gate's charging and adapter methods run against the fake controller, and its recorded writes are
 * compared in order. The Gate fixture resets the fake and the globals before each test, because
 * the connection handle and the firmware band limits are shared global state read by the code
 * under test.
 */
#include "Daemon/Gate/SMCGate.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "FakeController.hpp"

#include <gtest/gtest.h>
#include <set>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using Mechanism = ChargeGate::Mechanism;
using AdapterCut = ChargeGate::AdapterCut;
using Seconds = platform::clock::Seconds;
using Writes = std::vector<std::pair<std::string, Bytes>>;

struct Gate : ::testing::Test {
    void SetUp() override {
        fake::reset();
        gConn = 7;
        // setCharging for firmwareBand takes its bounds from these globals, so 80 and 75 become
        // the leading bytes of bfD0 and bfE0 in the expected writes.
        gFirmwareUpper = 80;
        gFirmwareLower = 75;
    }
    fake::Controller& mac = fake::controller();
};

// Renders a detection result as "mechanism cutKey", or as "none" when the cut has no key, or as
// the failure kind, so each case compares one plain string.
std::string describe(const std::variant<ChargeGate, GateFailure>& result) {
    if (auto* failure = std::get_if<GateFailure>(&result))
        return failure->kind == GateFailure::Kind::noKey ? "noKey" : "systemLocked";
    auto gate = std::get<ChargeGate>(result);
    std::string cut = keyName(gate.adapterCut) ? std::string(*keyName(gate.adapterCut)) : "none";
    return std::string(displayName(gate.mechanism)) + " " + cut;
}

TEST(GateDetection, KeysDecideTheMechanismFirstMatchWins) {
    struct Case {
        std::set<std::string> keys;
        const char* expected;
    } cases[] = {
        {{"CHTE", "CH0B", "CH0C", "CHIE"}, "CHTE CHIE"},
        {{"CH0B", "CH0C", "CH0I", "CH0J"}, "CH0B+CH0C CH0I"},
        {{"CH0B", "bfF0", "bfD0", "bfE0", "CH0J"}, "bfD0/bfE0/bfF0 CH0J"}, // half a pair falls through
        {{"bfF0", "bfD0"}, "noKey"},
        {{"CHIE", "ACLC"}, "noKey"},
        {{}, "noKey"},
        {{"CHTE"}, "CHTE none"},
    };
    // The key sets are tried in a fixed order and the first complete one wins. CH0B without CH0C
    // falls through to the firmware band, the band needs all three bf keys, and an adapter key
    // alone finds nothing.
    for (const auto& c : cases) {
        // Since closesKeys is false the system is not locked, so a missing key ends in noKey
        // rather than systemLocked.
        DetectionInputs inputs{
            .readable = [&](std::string_view key) { return c.keys.count(std::string(key)) > 0; },
            .closesKeys = [] { return false; },
            .nativeAvailable = [] { return false; },
            .nativeSupported = [] { return 0; },
            .uptime = [] { return Seconds(1000); },
            .wait = [](Seconds) {},
        };
        // The second argument asks for the patient search; it does not matter while keys are open.
        EXPECT_EQ(describe(detectGate(inputs, true)), c.expected) << c.expected;
    }
}

// A locked macOS: its own limit may report support only after a while.
struct LockedMac {
    bool native = true;
    int supportedOnAsk = 0; // 0 = never
    Seconds uptime{1000};
    // Counts each nativeSupported call; only the call whose number equals supportedOnAsk reports
    // support, so a value of 0 never matches.
    int asks = 0;
    // Each pause requested through wait, in seconds, summed by the test to check the total
    // waiting.
    std::vector<double> waits;

    DetectionInputs inputs() {
        return {
            .readable = [](std::string_view) { return true; }, // the keys are there but closed
            .closesKeys = [] { return true; },
            .nativeAvailable = [this] { return native; },
            .nativeSupported = [this] { return ++asks == supportedOnAsk ? 1 : 0; },
            .uptime = [this] { return uptime; },
            .wait = [this](Seconds s) { waits.push_back(s.count()); },
        };
    }
};

TEST(GateDetection, LockedMacAsksForItsOwnLimitAsPatienceAllows) {
    struct Case {
        const char* name;
        bool patient;
        bool native;
        int supportedOnAsk;
        double uptime;
        const char* expected;
        int asks;
        double waited;
    } cases[] = {
        {"no native limit at all", true, false, 1, 1000, "systemLocked", 0, 0},
        {"supported at once", false, true, 1, 1000, "macOS none", 1, 0},
        {"impatient asks once", false, true, 2, 1000, "systemLocked", 1, 0},
        {"long after boot: three asks, 1 s apart", true, true, 0, 600, "systemLocked", 3, 2},
        {"long after boot, third ask answers", true, true, 3, 600, "macOS none", 3, 2},
        {"just booted: 21 asks, 3 s apart", true, true, 0, 60, "systemLocked", 21, 60},
        {"just booted, last ask answers", true, true, 21, 60, "macOS none", 21, 60},
        {"just booted, fifth ask answers", true, true, 5, 60, "macOS none", 5, 12},
    };
    // Long after boot (uptime 600 s), a patient search asks three times with two 1 s waits, 2 s in
    // all. Just after boot (60 s) it asks up to 21 times with 3 s waits, 60 s in all. The search
    // stops at the first ask that reports support, so support on the fifth ask means four waits,
    // or 12 s. An impatient search asks once and never waits, and with no native limit nothing is
    // asked.
    for (const auto& c : cases) {
        LockedMac mac;
        mac.native = c.native;
        mac.supportedOnAsk = c.supportedOnAsk;
        mac.uptime = Seconds(c.uptime);
        EXPECT_EQ(describe(detectGate(mac.inputs(), c.patient)), c.expected) << c.name;
        EXPECT_EQ(mac.asks, c.asks) << c.name;
        double waited = 0;
        for (double w : mac.waits)
            waited += w;
        EXPECT_DOUBLE_EQ(waited, c.waited) << c.name;
    }
}

TEST_F(Gate, DetectReadsTheControllerKeys) {
    mac.set("CH0B", {0});
    mac.set("CH0C", {0});
    mac.set("CH0J", {0});
    // The real detect reads the fake controller: CH0B and CH0C make the key pair, and CH0J is
    // taken as the cut.
    EXPECT_EQ(describe(ChargeGate::detect(false)), "CH0B+CH0C CH0J");
}

TEST_F(Gate, SetChargingWritesTheMechanismsKeysInOrder) {
    struct Case {
        Mechanism mechanism;
        bool stopped;
        Writes writes;
    } cases[] = {
        {Mechanism::singleKey, true, {{"CHTE", {1, 0, 0, 0}}}},
        {Mechanism::singleKey, false, {{"CHTE", {0, 0, 0, 0}}}},
        {Mechanism::keyPair, true, {{"CH0B", {2}}, {"CH0C", {2}}}},
        {Mechanism::keyPair, false, {{"CH0B", {0}}, {"CH0C", {0}}}},
        {Mechanism::firmwareBand,
         true,
         {{"bfF0", {0}}, {"bfD0", {80, 0, 0, 0}}, {"bfE0", {75, 0, 0, 0}}, {"bfF0", {2}}}},
        {Mechanism::firmwareBand, false, {{"bfF0", {0}}}},
        {Mechanism::nativeLimit, true, {}},
    };
    // Every key is pre-set at its expected size so each write is accepted, and the recorded writes
    // must match in order. To stop, firmwareBand first disarms with bfF0 0, then writes the two
    // bounds as four-byte values, then arms with bfF0 2. To resume it only disarms. nativeLimit
    // writes nothing yet still reports success.
    for (const auto& c : cases) {
        fake::reset();
        for (auto key : {"CHTE", "bfD0", "bfE0"})
            mac.set(key, {0, 0, 0, 0});
        for (auto key : {"CH0B", "CH0C", "bfF0"})
            mac.set(key, {0});
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_TRUE((ChargeGate{c.mechanism, AdapterCut::none}.setCharging(c.stopped)));
        EXPECT_EQ(mac.writes, c.writes) << displayName(c.mechanism) << " stopped=" << c.stopped;
    }
}

TEST_F(Gate, FirmwareBandLimitsAreClampedToPercent) {
    for (auto key : {"bfD0", "bfE0"})
        mac.set(key, {0, 0, 0, 0});
    mac.set("bfF0", {0});
    gFirmwareUpper = 105;
    gFirmwareLower = -3;
    // Bounds outside 0 to 100 are clamped: an upper of 105 is written as 100 and a lower of -3 as
    // 0.
    EXPECT_TRUE((ChargeGate{Mechanism::firmwareBand, AdapterCut::none}.setCharging(true)));
    EXPECT_EQ(mac.keys["bfD0"].value, (Bytes{100, 0, 0, 0}));
    EXPECT_EQ(mac.keys["bfE0"].value, (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(mac.keys["bfF0"].value, Bytes{2});
}

TEST_F(Gate, AFailedWriteFailsTheWholeSetButTheRestIsStillWritten) {
    mac.set("CH0B", {0});
    mac.set("CH0C", {0});
    mac.keys["CH0B"].refusesWrites = true;
    // CH0B refuses, so only CH0C's write is recorded, yet the call still reports failure: each key
    // is attempted, and any failed write fails the whole set.
    EXPECT_FALSE((ChargeGate{Mechanism::keyPair, AdapterCut::none}.setCharging(true)));
    EXPECT_EQ(mac.writes, (Writes{{"CH0C", {2}}}));

    // Disarming first may fail; arming counts only the three writes that arm the band.
    fake::reset();
    for (auto key : {"bfD0", "bfE0"})
        mac.set(key, {0, 0, 0, 0});
    mac.set("bfF0", {0});
    mac.keys["bfE0"].refusesWrites = true;
    EXPECT_FALSE((ChargeGate{Mechanism::firmwareBand, AdapterCut::none}.setCharging(true)));
    // bfE0 refuses, yet the disarm, bfD0 and the arming bfF0 are still written. The result is
    // false because bfE0 is one of the writes that arm the band.
    EXPECT_EQ(mac.writtenNames(), (std::vector<std::string>{"bfF0", "bfD0", "bfF0"}));
}

TEST_F(Gate, ChargingIsStoppedReadsTheKeysBack) {
    struct Case {
        Mechanism mechanism;
        std::map<std::string, Bytes> keys;
        bool stopped;
    } cases[] = {
        {Mechanism::singleKey, {{"CHTE", {1, 0, 0, 0}}}, true},
        {Mechanism::singleKey, {{"CHTE", {1, 0, 0, 0, 0}}}, false},
        {Mechanism::singleKey, {{"CHTE", {1, 0}}}, false},
        {Mechanism::singleKey, {{"CHTE", {0, 0, 0, 0}}}, false},
        {Mechanism::singleKey, {}, false},
        {Mechanism::keyPair, {{"CH0B", {2}}, {"CH0C", {2}}}, true},
        {Mechanism::keyPair, {{"CH0B", {2}}, {"CH0C", {0}}}, false},
        {Mechanism::keyPair, {{"CH0B", {2}}, {"CH0C", {}}}, false},
        {Mechanism::firmwareBand, {{"bfF0", {2}}}, true},
        {Mechanism::firmwareBand, {{"bfF0", {0}}}, false},
        {Mechanism::nativeLimit, {{"bfG0", {80}}}, true},
        {Mechanism::nativeLimit, {{"bfG0", {0}}}, false},
        {Mechanism::nativeLimit, {}, false},
    };
    // A gate reads as stopped only when its key holds exactly the expected length and value. CHTE
    // must be four bytes led by 1, so five or two bytes read as charging. The pair needs both keys
    // at 2, and nativeLimit reads bfG0 at 80 as stopped but at 0 as not. A missing key is never
    // read as stopped.
    for (const auto& c : cases) {
        fake::reset();
        for (const auto& [key, value] : c.keys)
            mac.set(key, value);
        EXPECT_EQ((ChargeGate{c.mechanism, AdapterCut::none}.chargingIsStopped()), c.stopped)
            << displayName(c.mechanism) << " case " << (&c - cases);
    }
}

TEST_F(Gate, AdapterCutWritesAndReadsItsOwnKey) {
    struct Case {
        AdapterCut cut;
        const char* key;
        uint8_t on;
    } cases[] = {{AdapterCut::chie, "CHIE", 8}, {AdapterCut::ch0i, "CH0I", 1}, {AdapterCut::ch0j, "CH0J", 1}};
    // Each cut key has its own on-value, 8 for CHIE and 1 for CH0I and CH0J. The key reads back as
    // cut only at that value, and writing false reverts it.
    for (const auto& c : cases) {
        fake::reset();
        mac.set(c.key, {0});
        ChargeGate gate{Mechanism::singleKey, c.cut};
        EXPECT_FALSE(gate.adapterIsCut());
        EXPECT_TRUE(gate.setAdapterCut(true));
        EXPECT_EQ(mac.keys[c.key].value, Bytes{c.on});
        EXPECT_TRUE(gate.adapterIsCut());
        EXPECT_TRUE(gate.setAdapterCut(false));
        EXPECT_FALSE(gate.adapterIsCut()) << c.key;
    }
    fake::reset();
    mac.set("CHIE", {1}); // set, but not to the cut value
    // A CHIE already at 1 is not CHIE's on-value of 8, so the adapter does not read as cut.
    EXPECT_FALSE((ChargeGate{Mechanism::singleKey, AdapterCut::chie}.adapterIsCut()));
}

TEST_F(Gate, WithoutAnAdapterKeyNothingIsCutOrTouched) {
    mac.set("CHIE", {8});
    ChargeGate gate{Mechanism::singleKey, AdapterCut::none};
    EXPECT_FALSE(gate.setAdapterCut(true));
    EXPECT_FALSE(gate.adapterIsCut());
    // With no cut key, setAdapterCut fails and neither call reaches the controller. The call count
    // stays 0 even though CHIE holds its on-value.
    EXPECT_EQ(mac.calls, 0);
}

TEST(GateKeys, WrittenKeysAndNames) {
    struct Case {
        ChargeGate gate;
        std::vector<std::string> keys;
    } cases[] = {
        {{Mechanism::singleKey, AdapterCut::chie}, {"CHTE", "CHIE"}},
        {{Mechanism::keyPair, AdapterCut::ch0j}, {"CH0B", "CH0C", "CH0J"}},
        {{Mechanism::firmwareBand, AdapterCut::none}, {"bfF0", "bfD0", "bfE0"}},
        {{Mechanism::nativeLimit, AdapterCut::none}, {}},
        {{Mechanism::nativeLimit, AdapterCut::ch0i}, {}}, // macOS's limit writes no key at all
    };
    // writtenKeys lists the mechanism's keys in the order setCharging writes them, then the cut
    // key. nativeLimit lists none, even when a cut is set.
    for (const auto& c : cases)
        EXPECT_EQ(c.gate.writtenKeys(), c.keys) << displayName(c.gate.mechanism);
}

TEST(ChargingNow, CurrentFirstThenTheStatusKey) {
    struct Case {
        std::optional<int64_t> current;
        std::optional<Bytes> chsc;
        std::optional<bool> charging;
    } cases[] = {
        {101, std::nullopt, true},
        {100, Bytes{1}, false}, // the gauge wins over the key
        {-500, std::nullopt, false},
        {std::nullopt, Bytes{1}, true},
        {std::nullopt, Bytes{0, 1}, false},
        {std::nullopt, Bytes{}, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    // chargingFrom prefers battery current when it is known: 101 means charging and 100 or less
    // does not, whatever CHSC says. Without current, a one-byte CHSC of 1 means charging, and the
    // two-byte value reads as not charging. An empty or missing CHSC leaves the answer unknown.
    for (const auto& c : cases)
        EXPECT_EQ(chargingFrom(c.current, c.chsc), c.charging) << (&c - cases);
}

} // namespace
