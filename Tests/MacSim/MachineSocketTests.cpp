/*
 * Runs a simulated Mac and works it through the same platform layers a client uses: controller
 * keys through keyaccess, the battery registry, the power-source descriptions and their change
 * watch, and the raw binary channel. Writes to inhibit, cut, light and fault keys must change the
 * battery's current or the status. The registry and power-source views must then follow the
 * change. Opened keeps one controller connection for the length of a test.
 */
#include "KeyAccess.hpp"
#include "MacSimFixture.hpp"
#include "Platform/BatteryRegistry.hpp"
#include "Platform/MacSimClient.hpp"
#include "Platform/PowerSources.hpp"
#include "Platform/SMCChannel.hpp"
#include "Platform/SystemPower.hpp"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>

namespace {

using namespace tovrin::test;
namespace smc = platform::smc;

// Opens the connection in the constructor and closes it in the destructor, so it is closed even
// when an ASSERT leaves the test early. The result of open is not checked here.
struct Opened {
    smc::Connection conn = 0;
    Opened() { smc::open(conn); }
    ~Opened() { smc::close(conn); }
};

long long current(const Json& s) {
    return s["battery"]["currentMA"].get<long long>();
}
// Counts as settled when less than 100 mA flows in either direction.
bool settled(const Json& s) {
    return std::llabs(current(s)) < 100;
}
std::string source() {
    // The power state of the first power source. value() and at() throw if either one is missing.
    return platform::power::sourceDescriptions().value().at(0).at("Power Source State");
}

TEST(MacSimMachine, InhibitKeysStopTheCurrentAndTheRegistryFollows) {
    struct Case {
        const char* profile;
        std::vector<std::pair<const char*, std::vector<uint8_t>>> writes;
        bool stops;
    };
    // The key-pair profile needs both CH0B and CH0C written before charging stops. The
    // firmware-band case writes both limits below the current 60 % and then sets bfF0.
    const Case cases[] = {
        {"single-key", {{"CHTE", {1, 0, 0, 0}}}, true},
        {"key-pair", {{"CH0B", {2}}, {"CH0C", {2}}}, true},
        {"key-pair", {{"CH0B", {2}}}, false}, // one key of the pair is not enough
        {"firmware-band", {{"bfD0", {55, 0, 0, 0}}, {"bfE0", {50, 0, 0, 0}}, {"bfF0", {2}}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.writes.front().first);
        std::filesystem::remove(systemRoot() / "var/db/macsim/state.json"); // each case on a fresh Mac
        MacSim mac(c.profile, fastSpeed, {"--percent", "60"});
        ASSERT_TRUE(mac.running()) << mac.error();
        // Waits until the battery charges above 1000 mA, so that a stop seen afterwards is caused
        // by the writes.
        ASSERT_TRUE(mac.waitFor([](const Json& s) { return current(s) > 1000; }));
        Opened smc;
        for (const auto& [key, bytes] : c.writes)
            ASSERT_TRUE(keyaccess::write(smc.conn, key, bytes)) << key;
        // Once charging stops, every view must agree: the registry's amperage, CHSC reading 0, "Is
        // Charging" false, and the source still on AC Power. The percentage must also stay the
        // same for 300 ms at the fast speed.
        if (c.stops) {
            ASSERT_TRUE(mac.waitFor(settled));
            auto props = platform::registry::smartBatteryProperties().value();
            EXPECT_LT(std::llabs(props["Amperage"].get<long long>()), 100);
            EXPECT_EQ(keyaccess::read(smc.conn, "CHSC"), std::vector<uint8_t>{0});
            EXPECT_FALSE(platform::power::sourceDescriptions().value().at(0).at("Is Charging").get<bool>());
            EXPECT_EQ(source(), "AC Power");
            int percent = mac.status()["battery"]["percent"];
            EXPECT_FALSE(
                mac.waitFor([&](const Json& s) { return s["battery"]["percent"] != percent; }, 300ms));
        } else {
            // With only one key of the pair written, the current keeps flowing for 300 ms and CHSC
            // still reads 1.
            EXPECT_FALSE(mac.waitFor(settled, 300ms));
            EXPECT_EQ(keyaccess::read(smc.conn, "CHSC"), std::vector<uint8_t>{1});
        }
    }
}

TEST(MacSimMachine, AdapterCutRunsTheBatteryDownWhileTheAdapterStaysIn) {
    struct Case {
        const char* profile;
        const char* key;
        uint8_t value;
    };
    // Each profile's cut key gets its own value. The battery then discharges while AC-W still
    // reads 1, yet the power source reports Battery Power.
    for (const auto& c :
         {Case{"single-key", "CHIE", 8}, Case{"key-pair", "CH0J", 1}, Case{"key-pair-ch0i", "CH0I", 1}}) {
        SCOPED_TRACE(c.key);
        MacSim mac(c.profile, fastSpeed);
        ASSERT_TRUE(mac.running()) << mac.error();
        Opened smc;
        ASSERT_TRUE(keyaccess::write(smc.conn, c.key, {c.value}));
        ASSERT_TRUE(mac.waitFor([](const Json& s) { return current(s) < -100; }));
        EXPECT_EQ(keyaccess::read(smc.conn, "AC-W").value().at(0), 1) << "the adapter is still there";
        EXPECT_EQ(source(), "Battery Power");
    }
}

TEST(MacSimMachine, UnpluggedTheAdapterKeySaysSoAndEventsFollowEachChange) {
    MacSim mac("single-key", fastSpeed);
    ASSERT_TRUE(mac.running()) << mac.error();
    // The watch is made before unplugging, so the change event cannot be missed.
    auto watch = platform::power::PowerSourceWatch::create();
    ASSERT_TRUE(watch);
    // Waits for the watch's descriptor to become readable, then asks the watch whether the power
    // sources really changed.
    auto changed = [&] { // within 10 s
        pollfd p{watch->fd(), POLLIN, 0};
        return ::poll(&p, 1, 10000) == 1 && watch->changed();
    };
    Opened smc;
    ASSERT_TRUE(mac.unplug());
    EXPECT_TRUE(changed());
    // Unplugged, AC-W reads 255, where it reads 1 with the adapter in (see the cut test). The
    // registry reports 0 W for the adapter.
    EXPECT_EQ(keyaccess::read(smc.conn, "AC-W"), std::vector<uint8_t>{255});
    EXPECT_EQ(source(), "Battery Power");
    EXPECT_EQ(platform::registry::smartBatteryProperties().value()["AdapterDetails"]["Watts"], 0);
    ASSERT_TRUE(mac.waitFor([](const Json& s) { return current(s) < -100; }));
    ASSERT_TRUE(mac.plug());
    EXPECT_TRUE(changed());
    EXPECT_EQ(source(), "AC Power");
}

TEST(MacSimMachine, SensorKeysAndLightReadTheState) {
    MacSim mac("single-key", fastSpeed, {"--temp", "41"});
    ASSERT_TRUE(mac.running()) << mac.error();
    Opened smc;
    // TB0T holds a four-byte float, copied out in host byte order, which must equal the --temp
    // value of 41.
    auto t = keyaccess::read(smc.conn, "TB0T").value();
    float celsius;
    std::memcpy(&celsius, t.data(), 4);
    EXPECT_FLOAT_EQ(celsius, 41.0f);
    EXPECT_EQ(platform::registry::smartBatteryProperties().value()["Temperature"], 3142);
    // A write of 3 to ACLC shows up as the light in the status, while CHSC refuses a write.
    EXPECT_TRUE(keyaccess::write(smc.conn, "ACLC", {3}));
    EXPECT_EQ(mac.status()["light"], 3);
    EXPECT_FALSE(keyaccess::write(smc.conn, "CHSC", {1})) << "sensor keys are read-only";
}

// Each fault is turned on, checked through the controller or the status, and most are then turned
// off before the next one. Effects: refuse makes the write fail; drift takes the write and then
// lets CHTE return to zeros; inhibit-ignored takes the write but the current never settles;
// cut-no-discharge stops charging without any discharge; cut-springs-back resets CHIE to 00;
// light-takeback sets the light back to 0; adapter-flap removes the adapter and then brings it
// back.
TEST(MacSimMachine, FaultsBreakTheControllerAsTheFirmwareWould) {
    MacSim mac("single-key", fastSpeed);
    ASSERT_TRUE(mac.running()) << mac.error();
    Opened smc;
    ASSERT_TRUE(mac.fault("refuse:CHTE"));
    EXPECT_FALSE(keyaccess::write(smc.conn, "CHTE", {1, 0, 0, 0}));
    ASSERT_TRUE(mac.fault("refuse:CHTE", false));

    ASSERT_TRUE(mac.fault("drift:CHTE"));
    EXPECT_TRUE(keyaccess::write(smc.conn, "CHTE", {1, 0, 0, 0}));
    EXPECT_TRUE(mac.waitFor([](const Json& s) { return s["keys"]["CHTE"] == "00000000"; }));
    ASSERT_TRUE(mac.fault("drift:CHTE", false));

    ASSERT_TRUE(mac.fault("inhibit-ignored"));
    EXPECT_TRUE(keyaccess::write(smc.conn, "CHTE", {1, 0, 0, 0}));
    EXPECT_FALSE(mac.waitFor(settled, 300ms));
    ASSERT_TRUE(mac.fault("inhibit-ignored", false));

    ASSERT_TRUE(mac.fault("cut-no-discharge"));
    EXPECT_TRUE(keyaccess::write(smc.conn, "CHIE", {8}));
    ASSERT_TRUE(mac.waitFor(settled));
    EXPECT_FALSE(mac.waitFor([](const Json& s) { return current(s) < -100; }, 300ms));
    ASSERT_TRUE(mac.fault("cut-no-discharge", false));

    ASSERT_TRUE(mac.fault("cut-springs-back"));
    EXPECT_TRUE(keyaccess::write(smc.conn, "CHIE", {8}));
    EXPECT_TRUE(mac.waitFor([](const Json& s) { return s["keys"]["CHIE"] == "00"; }));

    ASSERT_TRUE(mac.fault("light-takeback"));
    EXPECT_TRUE(keyaccess::write(smc.conn, "ACLC", {3}));
    EXPECT_TRUE(mac.waitFor([](const Json& s) { return s["light"] == 0; }));

    ASSERT_TRUE(mac.fault("adapter-flap"));
    EXPECT_TRUE(mac.waitFor([](const Json& s) { return !s["adapter"]["present"].get<bool>(); }));
    EXPECT_TRUE(mac.waitFor([](const Json& s) { return s["adapter"]["present"].get<bool>(); }));
    ASSERT_TRUE(mac.fault("adapter-flap", false));

    // With no controller, a call on the connection that is already open gets
    // kIOReturnNotResponding, and a new open gets kIOReturnNotFound.
    ASSERT_TRUE(mac.fault("no-controller"));
    smc::Record out{};
    EXPECT_EQ(
        smc::callStructMethod(smc.conn, smc::structMethodSelector, keyaccess::keyRecord("CHTE", 9), out),
        platform::kIOReturnNotResponding);
    smc::Connection another = 0;
    EXPECT_EQ(smc::open(another), platform::kIOReturnNotFound);
}

// A key information marked for its value is answered twice on the binary
// channel: its own reply, then the read that follows it, made only for a key
// information that found its key.
TEST(MacSimMachine, AKeyInformationMarkedForItsValueBringsTheReadAlong) {
    namespace channel = smc::channel;
    MacSim mac("single-key", fastSpeed);
    ASSERT_TRUE(mac.running()) << mac.error();
    Opened smc;
    ASSERT_TRUE(keyaccess::write(smc.conn, "CHTE", {1, 0, 0, 0}));
    // A second, raw client connection is switched to the binary channel by the smc.binary request.
    auto raw = platform::macsim::Connection::open();
    ASSERT_TRUE(raw && platform::macsim::ok(raw->request({{"op", "smc.binary"}})));

    struct Case {
        const char* key;
        uint8_t command;
        uint8_t infoResult;
        platform::IOReturn readStatus;
        std::vector<uint8_t> value;
    };
    // Three cases. A found key's info brings its four-byte value along. For the unknown key ZZZZ,
    // the info result is 0x84 and the read that follows fails. A read marked withValue gets no
    // value, because only a key information brings one.
    for (const Case& c : {Case{"CHTE", smc::keyInfo, 0, platform::kIOReturnSuccess, {1, 0, 0, 0}},
                          Case{"ZZZZ", smc::keyInfo, 0x84, platform::kIOReturnError, {}},
                          Case{"CHTE", smc::readValue, 0, platform::kIOReturnError, {}}}) {
        SCOPED_TRACE(std::string(c.key) + " command " + std::to_string(c.command));
        const auto request =
            channel::encode(channel::Call{smc.conn, smc::structMethodSelector | channel::withValue,
                                          keyaccess::keyRecord(c.key, c.command)});
        // Room for exactly two replies: the call's own reply first, then the read made with it.
        std::array<uint8_t, 2 * channel::replySize> replies{};
        ASSERT_TRUE(raw->exchange(request, replies));
        const auto first = channel::decodeReply(std::span(replies).first<channel::replySize>());
        const auto read = channel::decodeReply(std::span(replies).last<channel::replySize>());
        EXPECT_EQ(first.status, platform::kIOReturnSuccess);
        EXPECT_EQ(first.output[smc::field::result], c.infoResult);
        EXPECT_EQ(read.status, c.readStatus);
        // For the cases with no value, only the statuses and the result byte are checked.
        if (c.value.empty()) continue;
        EXPECT_EQ(smc::get32(first.output, smc::field::valueSize), c.value.size());
        EXPECT_TRUE(std::equal(c.value.begin(), c.value.end(), read.output.begin() + smc::field::bytes));
    }
}

// The user client keeps the value that came with a key information for the
// read right after it; any other call in between drops it, so a read never
// answers with a value older than the calls before it.
TEST(MacSimMachine, AValueBroughtAlongServesOnlyTheReadRightAfterIt) {
    MacSim mac("single-key", fastSpeed);
    ASSERT_TRUE(mac.running()) << mac.error();
    Opened smc;
    // Sets CHTE to zeros and reads it back, so the value taken by the key information below is
    // known to be 0.
    ASSERT_TRUE(keyaccess::write(smc.conn, "CHTE", {0, 0, 0, 0}));
    EXPECT_EQ(keyaccess::read(smc.conn, "CHTE"), (std::vector<uint8_t>{0, 0, 0, 0}));

    smc::Record info{}, read{};
    const auto infoRequest = keyaccess::keyRecord("CHTE", smc::keyInfo);
    ASSERT_EQ(smc::callStructMethod(smc.conn, smc::structMethodSelector, infoRequest, info), 0);
    // This write comes between the key information and its read. It drops the value that was kept,
    // so the read must answer with the new 1 and not the 0 from before.
    ASSERT_TRUE(keyaccess::write(smc.conn, "CHTE", {1, 0, 0, 0}));
    ASSERT_EQ(smc::callStructMethod(smc.conn, smc::structMethodSelector,
                                    smc::readAfterKeyInfo(infoRequest, info), read),
              0);
    EXPECT_EQ(read[smc::field::bytes], 1) << "the value of before the write";
}

} // namespace
