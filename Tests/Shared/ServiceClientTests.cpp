/*
 * Exercises ServiceClient's operations against a FakeService listening on the protocol's socket
 * under the test system root. Each operation returns nullopt on success or the sentence meant for
 * the user. Tests then check which requests the fake recorded and what the config file holds. When
 * no service takes a push, apply is expected to merge the settings into the config file under the
 * root, but only if that file's directory already exists.
 */
#include "FakeService.hpp"
#include "MacSimFixture.hpp"
#include "Shared/XPC/ServiceClient.hpp"
#include "Shared/XPC/WireCodec.hpp"

#include <atomic>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// The path as the Mac names it, which apply receives; configFile is where systemPath puts it under
// the test root.
const char* configMacPath = "/Library/Application Support/Tovrin/config.json";

fs::path configFile() {
    return tovrin::test::systemRoot() / "Library/Application Support/Tovrin/config.json";
}

// Reads the whole file as bytes so that assertions compare the exact JSON text, key order
// included.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using tovrin::test::FakeService;

TEST(ServiceClient, RepliesMapToTheOperationsTexts) {
    // The returned root is discarded, so the call is made only for its effect on the test root.
    tovrin::test::systemRoot();
    using Op = std::optional<std::string> (*)(ServiceClient::Seconds);
    struct Case {
        const char* what;
        Op operation;
        json reply;
        std::optional<std::string> expected;
    } cases[] = {
        {"ok with a message",
         ServiceClient::restartService,
         {{"ok", true}, {"message", "done"}},
         std::nullopt},
        {"restart refused",
         ServiceClient::restartService,
         {{"ok", false}},
         "The charge service didn\u2019t restart."},
        {"purge refused",
         ServiceClient::purgeAllData,
         {{"ok", false}},
         "The charge service could not remove its data."},
        {"release refused",
         ServiceClient::releaseCharge,
         {{"ok", false}},
         "The charge service isn\u2019t reachable."},
        {"the service's own sentence",
         ServiceClient::purgeAllData,
         {{"ok", false}, {"message", "/Library/Logs/Tovrin: Permission denied"}},
         "/Library/Logs/Tovrin: Permission denied"},
        {"a reply that is not one",
         ServiceClient::restartService,
         {{"fine", true}},
         "The charge service isn\u2019t reachable."},
    };
    // A fresh FakeService per case answers with that case's reply. A reply lacking "ok" counts as
    // unreachable, and the service's own message replaces the operation's default sentence.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeService service(FakeService::Mode::answer, c.reply);
        EXPECT_EQ(c.operation(5s), c.expected);
    }
}

TEST(ServiceClient, EachOperationSendsItsMethod) {
    tovrin::test::systemRoot();
    FakeService service(FakeService::Mode::answer, {{"ok", true}});
    // The service answers ok, so apply's push is taken and the file is never touched (checked at
    // the end).
    EXPECT_EQ(ServiceClient::apply({{"limit", 75}}, configMacPath), std::nullopt);
    EXPECT_EQ(ServiceClient::restartService(), std::nullopt);
    EXPECT_EQ(ServiceClient::releaseCharge(), std::nullopt);
    EXPECT_EQ(ServiceClient::purgeAllData(), std::nullopt);
    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 4u);
    // Each request carries its method's selector, and only applySettings carries a settings
    // object.
    EXPECT_EQ(requests[0], json({{"method", "applySettings:reply:"}, {"settings", {{"limit", 75}}}}));
    EXPECT_EQ(requests[1], json({{"method", "restartWithReply:"}}));
    EXPECT_EQ(requests[2], json({{"method", "releaseChargeWithReply:"}}));
    EXPECT_EQ(requests[3], json({{"method", "purgeAllDataWithReply:"}}));
    EXPECT_FALSE(fs::exists(configFile())); // a push the service took is not written again
}

TEST(ServiceClient, WithoutAServiceTheSettingsAreMergedIntoTheFile) {
    fs::create_directories(configFile().parent_path());
    // Existing keys survive the merge, new ones are added and limit is overwritten: 80 becomes 75.
    std::ofstream(configFile()) << R"({"limit":80,"calDrain":22,"enabled":true})";
    EXPECT_EQ(ServiceClient::apply({{"limit", 75}, {"topUp", true}}, configMacPath), std::nullopt);
    // The merged text comes back compact with keys in sorted order, so this compares exact bytes.
    EXPECT_EQ(fileText(configFile()), R"({"calDrain":22,"enabled":true,"limit":75,"topUp":true})");

    // An unreadable file is replaced by the payload.
    std::ofstream(configFile(), std::ios::trunc) << "{torn";
    EXPECT_EQ(ServiceClient::apply({{"limit", 70}}, configMacPath), std::nullopt);
    // The torn file's content is dropped entirely, so only the pushed keys remain.
    EXPECT_EQ(fileText(configFile()), R"({"limit":70})");
}

TEST(ServiceClient, WithoutAServiceOrADirectoryTheCallsTextComesBack) {
    tovrin::test::systemRoot();
    EXPECT_EQ(ServiceClient::apply({{"limit", 75}}, configMacPath),
              "The charge service isn\u2019t reachable.");
    // With no service and no directory, apply returns the unreachable sentence instead of creating
    // the folder.
    EXPECT_FALSE(fs::exists(configFile().parent_path())); // nothing recreated
    EXPECT_EQ(ServiceClient::releaseCharge(), "The charge service isn\u2019t reachable.");
}

TEST(ServiceClient, AServiceThatClosesWithoutAnsweringIsNotReachable) {
    tovrin::test::systemRoot();
    // In close mode the fake reads the request and closes without replying, which counts as
    // unreachable, not as a timeout.
    FakeService service(FakeService::Mode::close);
    EXPECT_EQ(ServiceClient::restartService(), "The charge service isn\u2019t reachable.");
}

TEST(ServiceClient, AServiceThatNeverAnswersTimesOutAndTheFileTakesThePush) {
    fs::create_directories(configFile().parent_path());
    std::ofstream(configFile()) << R"({"limit":80})";
    FakeService service(FakeService::Mode::silent);
    // The silent fake holds the connection open, so each call runs out its 200ms and gets the
    // timeout sentence.
    EXPECT_EQ(ServiceClient::releaseCharge(200ms), "The charge service stopped responding.");
    EXPECT_EQ(ServiceClient::restartService(200ms), "The charge service stopped responding.");
    // apply differs from the other calls: a push the service never answered still goes to the file
    // and counts as success.
    EXPECT_EQ(ServiceClient::apply({{"limit", 75}}, configMacPath, 200ms), std::nullopt);
    EXPECT_EQ(fileText(configFile()), R"({"limit":75})");
}

TEST(ServiceClient, ACallWaitsForRoomWhileTheServiceIsSlowToTakeConnections) {
    tovrin::test::systemRoot();
    // The fake waits 300ms before its first accept, and its listen backlog is 8.
    FakeService service(FakeService::Mode::answer, {{"ok", true}}, 300ms);
    // Others connect and go before the service has taken them: their
    // connections still fill its queue until it accepts them.
    int queued = 0;
    // Non-blocking connects fill the backlog until one is refused. Each socket is closed at once,
    // yet its connection stays queued until the fake accepts it.
    for (; queued < 64; ++queued) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, TovrinServiceProtocol::socketPath().c_str(),
                     sizeof address.sun_path - 1);
        // A non-blocking connect to a Unix socket whose queue is full fails instead of waiting,
        // which is what ends the loop.
        const bool in = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (!in) break;
    }
    ASSERT_LT(queued, 64) << "the queue never filled";
    // restartService must keep retrying until the fake starts accepting. The probe connections
    // sent no frame, so only this call's request is recorded.
    EXPECT_EQ(ServiceClient::restartService(5s), std::nullopt);
    EXPECT_EQ(service.requests().size(), 1u);
}

TEST(ServiceClient, SettingsThatCannotBeEncodedAreNeitherSentNorWritten) {
    fs::create_directories(configFile().parent_path());
    std::ofstream(configFile()) << R"({"limit":80})";
    FakeService service(FakeService::Mode::answer, {{"ok", true}});
    // Both a string the codec refuses and a non-object payload give the encode sentence.
    EXPECT_EQ(ServiceClient::apply({{"name", "\xFF\xFE"}}, configMacPath), "Could not encode the settings.");
    EXPECT_EQ(ServiceClient::apply(json::array({1, 2}), configMacPath), "Could not encode the settings.");
    // Neither payload reached the service, and the file still holds its earlier contents.
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(fileText(configFile()), R"({"limit":80})");
}

} // namespace
