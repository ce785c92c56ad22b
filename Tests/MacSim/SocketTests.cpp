/*
 * Tests the simulator's socket protocol and how the platform layer reads it. A table drives each
 * profile through key detection, the macOS major version, the battery registry and the PowerUI
 * client. Further tests cover running with no simulator, rejecting malformed requests without
 * changing any key, and keys and the write log outliving their client and a restart. The last test
 * stands up its own fake peer to check that a late reply is not taken by the next request.
 */
#include "KeyAccess.hpp"
#include "MacSimFixture.hpp"
#include "Platform/BatteryRegistry.hpp"
#include "Platform/MacSimClient.hpp"
#include "Platform/PowerUI.hpp"
#include "Platform/SMCDriver.hpp"
#include "Platform/SystemInfo.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace tovrin::test;
namespace smc = platform::smc;

// A key counts as absent when keyaccess::read returns no value.
std::optional<std::vector<uint8_t>> readKey(smc::Connection conn, const std::string& key) {
    return keyaccess::read(conn, key);
}

bool readable(smc::Connection conn, const char* key) {
    return readKey(conn, key).has_value();
}

// One row of expected detection results for a profile, checked in order against a fresh
// connection.
struct Detection {
    const char* profile;
    int macOSMajor;
    const char* mechanism; // the first family of keys that reads, as the gate looks for them
    const char* cut;       // the first adapter-cut key that reads
    bool light;
    bool battery;
    bool powerUI;
};

// The checks run in a fixed order and the first match wins. "CHTE" must read with bytes; otherwise
// the pair needs both keys readable and "CH0B" non-empty; otherwise the band needs all three keys
// readable.
std::string mechanismOf(smc::Connection conn) {
    auto chte = readKey(conn, "CHTE");
    if (chte && !chte->empty()) return "CHTE";
    if (readable(conn, "CH0B") && readable(conn, "CH0C") && !readKey(conn, "CH0B")->empty())
        return "CH0B+CH0C";
    if (readable(conn, "bfF0") && readable(conn, "bfD0") && readable(conn, "bfE0")) return "band";
    return "none";
}

// Keys are tried in list order, so a profile with both "CH0I" and "CH0J" reports "CH0I".
std::string cutOf(smc::Connection conn) {
    for (const char* key : {"CHIE", "CH0I", "CH0J"})
        if (readable(conn, key)) return key;
    return "none";
}

TEST(MacSimSocket, EachProfileAnswersDetection) {
    const Detection table[] = {
        {"single-key", 15, "CHTE", "CHIE", true, true, false},
        {"key-pair", 13, "CH0B+CH0C", "CH0J", false, true, false},
        {"key-pair-ch0i", 14, "CH0B+CH0C", "CH0I", true, true, false},
        {"firmware-band", 26, "band", "none", true, true, false},
        {"native-limit", 27, "none", "none", true, true, true},
        {"locked", 27, "none", "none", true, true, false},
        {"no-key", 14, "none", "none", false, true, false},
        {"desktop", 15, "none", "none", false, false, false},
    };
    // Each row starts its own MacSim, which runs only for that iteration.
    for (const auto& row : table) {
        SCOPED_TRACE(row.profile);
        MacSim mac(row.profile);
        ASSERT_TRUE(mac.running()) << mac.error();
        EXPECT_EQ(platform::system::macOSMajor(), row.macOSMajor);
        smc::Connection conn = 0;
        ASSERT_EQ(smc::open(conn), platform::kIOReturnSuccess);
        EXPECT_EQ(mechanismOf(conn), row.mechanism);
        EXPECT_EQ(cutOf(conn), row.cut);
        EXPECT_EQ(readable(conn, "ACLC"), row.light);
        // "desktop" is the only row with no battery properties.
        EXPECT_EQ(platform::registry::smartBatteryProperties().has_value(), row.battery);
        EXPECT_EQ(platform::powerui::clientAvailable(), row.powerUI);
        EXPECT_EQ(smc::close(conn), platform::kIOReturnSuccess);
    }
}

// Only systemRoot() is set up and no MacSim is started. Opening the controller answers
// kIOReturnNotFound and the macOS major reads as 0.
TEST(MacSimSocket, NoSimulatedMacMeansNoController) {
    systemRoot();
    smc::Connection conn = 0;
    EXPECT_EQ(smc::open(conn), platform::kIOReturnNotFound);
    EXPECT_FALSE(platform::registry::smartBatteryProperties());
    EXPECT_EQ(platform::system::macOSMajor(), 0);
}

// A bare Unix-socket connection to the simulator that goes around the client library, so it can
// send bytes the library would not. It returns -1 when the connect fails.
int rawConnect() {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = (systemRoot() / "var/run/macsim.sock").string();
    std::copy(path.begin(), path.end(), addr.sun_path);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(MacSimSocket, BadInputIsAnsweredAndChangesNothing) {
    MacSim mac;
    ASSERT_TRUE(mac.running()) << mac.error();
    Json before = mac.status()["keys"];
    // Each request is malformed in one way: not an object, no op or a non-string op, an unknown
    // op, an out-of-range value, bad hex or a bad connection, an unknown fault, an over-long key
    // name, a missing value, or a bad or huge date.
    const Json bad[] = {
        Json::array({1, 2}),
        {{"no", "op"}},
        {{"op", 42}},
        {{"op", "warp.drive"}},
        {{"op", "set"}, {"what", "percent"}, {"value", "1e999"}},
        {{"op", "set"}, {"what", "percent"}, {"value", -5}},
        {{"op", "smc.call"}, {"connection", 1}, {"selector", 2}, {"input", "zz"}},
        {{"op", "smc.call"}, {"connection", -1}, {"selector", 2}, {"input", std::string(160, '0')}},
        {{"op", "smc.close"}, {"connection", "one"}},
        {{"op", "fault"}, {"name", "gremlins"}},
        {{"op", "key"}, {"name", "TOOLONG"}},
        {{"op", "prefs.set"}, {"domain", "d"}, {"key", "k"}},
        {{"op", "power.schedule"}, {"date", "tomorrow"}, {"id", "x"}, {"type", "wake"}},
        {{"op", "power.schedule"}, {"date", 1e300}, {"id", "x"}, {"type", "wake"}},
    };
    for (const auto& request : bad) {
        Json reply = mac.request(request);
        // Each bad request must get "ok" false together with an "error" field; the keys are
        // compared with the earlier snapshot afterwards.
        EXPECT_EQ(reply.value("ok", true), false) << request.dump();
        EXPECT_TRUE(reply.contains("error")) << request.dump();
    }
    EXPECT_EQ(mac.status()["keys"], before);

    // A line that is not JSON at all, then a client that leaves mid-request.
    int fd = rawConnect();
    ASSERT_GE(fd, 0);
    std::string garbage = "{\"op\": \"status\"\n{\"op\": \"plug\", \"x";
    ASSERT_EQ(::write(fd, garbage.data(), garbage.size()), static_cast<ssize_t>(garbage.size()));
    char reply[256] = {};
    ASSERT_GT(::read(fd, reply, sizeof reply - 1), 0);
    EXPECT_NE(std::string(reply).find("\"ok\":false"), std::string::npos) << reply;
    ::close(fd);
    EXPECT_EQ(mac.status()["keys"], before);
    // The simulator must still run after that half request.
    EXPECT_TRUE(mac.running());
}

TEST(MacSimSocket, KeysAndTheWriteLogOutliveTheirClient) {
    MacSim mac("key-pair");
    ASSERT_TRUE(mac.running()) << mac.error();
    {
        smc::Connection conn = 0;
        ASSERT_EQ(smc::open(conn), platform::kIOReturnSuccess);
        EXPECT_TRUE(keyaccess::write(conn, "CH0B", {2}));
        smc::close(conn);
    }
    EXPECT_EQ(mac.key("CH0B"), "02");
    // Each logged write records the key, its bytes in hex and the pid of the writer.
    Json writes = mac.writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0]["key"], "CH0B");
    EXPECT_EQ(writes[0]["bytes"], "02");
    EXPECT_EQ(writes[0]["pid"], ::getpid());

    // A restarted simulated Mac of the same model keeps the controller's keys.
    mac.stop();
    // Restarted with the same profile and no new write, so "02" can only come from the kept state.
    MacSim again("key-pair");
    ASSERT_TRUE(again.running()) << again.error();
    EXPECT_EQ(again.key("CH0B"), "02");
}

// A reply that comes after its request gave up must not be taken by the next
// request as its own: the peer below answers the first request only once the
// second has arrived.
TEST(MacSimSocket, AReplyThatComesTooLateIsNotTakenByTheNextRequest) {
    // No MacSim runs here: the test binds the simulator's socket path itself and plays the peer.
    std::string path = (systemRoot() / "var/run/macsim.sock").string();
    std::filesystem::create_directories(systemRoot() / "var/run");
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), addr.sun_path);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    std::thread peer([listener] {
        int fd = ::accept(listener, nullptr, nullptr);
        std::string in;
        char chunk[256];
        // Reads until two newline-ended requests have arrived. So the reply to the first is sent
        // only after the client gave up on it and sent the second.
        while (std::count(in.begin(), in.end(), '\n') < 2) {
            ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n <= 0) break;
            in.append(chunk, static_cast<std::size_t>(n));
        }
        // In order: the stale reply to the first request, an event, then the reply to the second.
        std::string out = "{\"ok\":true,\"n\":1}\n{\"event\":\"power.changed\"}\n{\"ok\":true,\"n\":2}\n";
        EXPECT_EQ(::write(fd, out.data(), out.size()), static_cast<ssize_t>(out.size()));
        ::close(fd);
    });
    auto connection = platform::macsim::Connection::open();
    ASSERT_TRUE(connection);
    // Times out after 50 ms with no value, because the peer is still waiting for a second line.
    EXPECT_FALSE(connection->request({{"op", "first"}}, 50ms));
    auto reply = connection->request({{"op", "second"}});
    peer.join();
    ::close(listener);
    ASSERT_TRUE(reply);
    // The stale n:1 reply is skipped and n:2 is taken. The event read in between is kept for
    // takeEvents.
    EXPECT_EQ(reply->value("n", 0), 2);
    EXPECT_EQ(connection->takeEvents().size(), 1u);
}

} // namespace
