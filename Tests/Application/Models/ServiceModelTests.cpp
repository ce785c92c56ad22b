// The settings model and the service handle against the real charge service:
// pushes over the message service and their fallback, registration with the
// simulated Mac's launch service. This program is signed as the application,
// so the service serves it.
#include "Integration/ChargeService.hpp"
#include "Models/AppBundle.hpp"
#include "Models/ChargeSettings.hpp"
#include "QtLoop.hpp"
#include "Shared/XPC/TovrinServiceProtocol.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using Json = nlohmann::json;
using tovrin::test::MacSim;
namespace fs = std::filesystem;

namespace {

constexpr auto pushBound = std::chrono::seconds(40); // the client gives up on a silent service after 10 s

// A bundle of the test's own, with the given resources.
fs::path fakeBundle(const std::string& name, const std::vector<std::string>& resources) {
    const auto bundle = tovrin::test::systemRoot() / "Apps" / (name + ".app");
    fs::create_directories(bundle / "Contents/Resources");
    fs::create_directories(bundle / "Contents/MacOS");
    for (const auto& resource : resources)
        std::ofstream(bundle / "Contents/Resources" / resource) << "#!/bin/sh\n";
    app::bundle::setPathForTesting(bundle.string());
    return bundle;
}

// A definition in /Library/LaunchDaemons: the mark of a hand-installed service.
void placeLegacyDefinition() {
    const auto dir = tovrin::test::systemRoot() / "Library/LaunchDaemons";
    fs::create_directories(dir);
    std::ofstream(dir / "com.tovrin.daemon.plist") << "not a definition anyone runs";
}

// Listens where the service would, takes every connection and never answers.
class SilentService {
  public:
    SilentService() {
        const auto path = TovrinServiceProtocol::socketPath();
        fs::create_directories(fs::path(path).parent_path());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        listening_ =
            ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 8) == 0;
        thread_ = std::thread([this] {
            for (int client; (client = ::accept(fd_, nullptr, nullptr)) >= 0;)
                held_.push_back(client);
        });
    }
    ~SilentService() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
        for (int client : held_)
            ::close(client);
    }
    bool listening() const { return listening_; }

  private:
    int fd_ = -1;
    bool listening_ = false;
    std::vector<int> held_;
    std::thread thread_;
};

bool pushed(app::ChargeSettings& settings) {
    return QtLoop::waitUntil([&] { return !settings.pushPending(); }, pushBound);
}

} // namespace

TEST(ServiceModel, WithTheServiceStoppedThePushFallsBackToTheFile) {
    tovrin::test::systemRoot();
    QtLoop loop;
    // A hand-installed build: its definition in /Library/LaunchDaemons counts as installed.
    fakeBundle("Manual", {"install-service.sh", "uninstall-service.sh"});
    placeLegacyDefinition();
    ChargeService::writeConfig({{"limit", 80}});
    app::ChargeSettings settings;
    ASSERT_TRUE(settings.daemonInstalled());

    settings.setLimit(70);
    settings.save(Json::object());
    ASSERT_TRUE(pushed(settings));
    EXPECT_EQ(settings.writeError(), std::nullopt);
    EXPECT_EQ(ChargeService::config()["limit"], 70);

    // Without the data directory the fallback cannot write either: the call's text shows.
    fs::remove_all(ChargeService::dataDir());
    settings.save(Json::object());
    ASSERT_TRUE(pushed(settings));
    EXPECT_EQ(settings.writeError(), "The charge service isn\u2019t reachable.");
    EXPECT_FALSE(settings.canReachService());

    ChargeService::writeConfig({});
    settings.save(Json::object());
    ASSERT_TRUE(pushed(settings));
    EXPECT_EQ(settings.writeError(), std::nullopt) << "the next push that lands clears it";
}

TEST(ServiceModel, AServiceThatNeverAnswersIsGivenUpAndTheFileTakesThePush) {
    tovrin::test::systemRoot();
    QtLoop loop;
    fakeBundle("Manual", {"install-service.sh"});
    placeLegacyDefinition();
    SilentService silent;
    ASSERT_TRUE(silent.listening());
    app::ChargeSettings settings;

    settings.setLimit(66);
    settings.save(Json::object());
    ASSERT_TRUE(pushed(settings));
    EXPECT_EQ(settings.writeError(), "The charge service stopped responding.");

    ChargeService::writeConfig({{"calDrain", 9}});
    settings.save(Json::object());
    ASSERT_TRUE(pushed(settings));
    EXPECT_EQ(settings.writeError(), std::nullopt);
    EXPECT_EQ(ChargeService::config()["limit"], 66);
    EXPECT_EQ(ChargeService::config()["calDrain"], 9);
}

TEST(ServiceModel, SettingsThatFoundNoServiceGoOutOnceItIsInstalled) {
    tovrin::test::systemRoot();
    QtLoop loop;
    fakeBundle("Manual", {"install-service.sh"});
    app::ChargeSettings settings;
    ASSERT_FALSE(settings.daemonInstalled());
    std::atomic<int> sent = 0;
    std::atomic<bool> reachable = false;
    settings.setPusher([&](const Json&) -> std::optional<std::string> {
        ++sent;
        if (reachable) return std::nullopt;
        return "The charge service isn\u2019t reachable.";
    });
    settings.save(Json::object());
    ASSERT_TRUE(pushed(settings));
    EXPECT_EQ(settings.writeError(), std::nullopt) << "nothing to show while nothing is installed";

    reachable = true;
    placeLegacyDefinition();
    settings.load(); // syncs the registration first
    ASSERT_TRUE(pushed(settings));
    EXPECT_EQ(sent, 2);
    settings.load();
    ASSERT_TRUE(pushed(settings));
    EXPECT_EQ(sent, 2) << "sent again once, not at every sync";
}

TEST(ServiceModel, InstalledApprovedRunningThenALimitThroughTheSocketHoldsTheBattery) {
    MacSim mac("single-key", 60, {"--percent", "75"});
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    app::bundle::setPathForTesting(TOVRIN_BUNDLE_DIR);
    ChargeService::writeConfig({{"limit", 90}, {"calDrain", 12}});
    app::ChargeSettings settings;
    settings.beginLive(); // the registration is read at every poll
    EXPECT_EQ(settings.serviceState(), app::ServiceState::notInstalled);

    settings.installService();
    EXPECT_EQ(settings.serviceError(), std::nullopt);
    EXPECT_TRUE(settings.serviceNeedsApproval());
    EXPECT_FALSE(settings.daemonInstalled());
    EXPECT_EQ(settings.serviceState(), app::ServiceState::awaitingApproval);

    ASSERT_TRUE(mac.ok({{"op", "launch.approve"}}));
    ChargeService daemon(mac);
    ASSERT_TRUE(QtLoop::waitUntil([&] { return settings.serviceState() == app::ServiceState::running; },
                                  std::chrono::seconds(30)))
        << "state " << settings.state() << "\n"
        << daemon.diagnosis();
    EXPECT_TRUE(settings.daemonInstalled());
    EXPECT_EQ(settings.identity().daemonPath, app::ChargeSettings::ownDaemonPath());
    ASSERT_TRUE(daemon.waitForLog("XPC listening on com.tovrin.daemon.xpc")) << daemon.diagnosis();

    // 75 % is above 65: the service stops charging.
    settings.setLimit(65);
    settings.save(Json::object());
    ASSERT_TRUE(pushed(settings));
    EXPECT_EQ(settings.writeError(), std::nullopt);
    EXPECT_EQ(ChargeService::config()["limit"], 65);
    EXPECT_EQ(ChargeService::config()["calDrain"], 12);
    EXPECT_EQ(ChargeService::count(ChargeService::log(), "message service:"), 0)
        << "served over the socket, not refused into the fallback\n"
        << ChargeService::log();
    EXPECT_TRUE(daemon.waitFor([](const Json& s, const Json& m) {
        return s.value("state", "") == "hold" && m["keys"].value("CHTE", "") == "01000000";
    })) << daemon.diagnosis();

    // Removed: unregistered, the process ends and hands charging back.
    auto removal = settings.removeService();
    ASSERT_TRUE(QtLoop::waitUntil([&] { return removal.isFinished(); }));
    EXPECT_EQ(settings.serviceState(), app::ServiceState::notInstalled);
    EXPECT_TRUE(mac.waitFor([](const Json& m) { return m["keys"].value("CHTE", "") == "00000000"; }))
        << daemon.diagnosis();
}
