// The settings model and the service handle against the real charge service:
// pushes over the message service and their fallback, registration with the
// simulated Mac's launch service. This program is signed as the application,
// so the service serves it.
#include "FakeService.hpp"
#include "Integration/ChargeService.hpp"
#include "Models/AppBundle.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/Diagnostics.hpp"
#include "OwnProcess.hpp"
#include "QtLoop.hpp"
#include "Shared/Build/Version.hpp"
#include "Shared/XPC/TovrinServiceProtocol.hpp"

#include <QSignalSpy>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>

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

bool pushed(app::ChargeSettings& settings) {
    return QtLoop::waitUntil([&] { return !settings.pushPending(); }, pushBound);
}

template <typename T> bool finished(const QFuture<T>& flow) {
    return QtLoop::waitUntil([&] { return flow.isFinished(); }, std::chrono::seconds(30));
}

// The bundle's Info.plist with `version`.
void writeInfo(const fs::path& bundle, const std::string& version) {
    std::ofstream(bundle / "Contents/Info.plist", std::ios::trunc)
        << "<plist><dict><key>CFBundleShortVersionString</key><string>" << version
        << "</string><key>CFBundleVersion</key><string>1</string></dict></plist>";
}

// A copy of the built bundle's service, signature, definition and
// uninstaller at `where`.
fs::path copyBundle(const fs::path& where) {
    const fs::path built = TOVRIN_BUNDLE_DIR;
    for (const char* part : {"Contents/MacOS/tovrin-daemon", "Contents/_CodeSignature/tovrin-daemon.sig",
                             "Contents/Library/LaunchDaemons/com.tovrin.daemon.plist",
                             "Contents/Resources/uninstall-service.sh"}) {
        fs::create_directories((where / part).parent_path());
        fs::copy_file(built / part, where / part, fs::copy_options::overwrite_existing);
    }
    writeInfo(where, "0.9.9");
    return where;
}

// The launch service's jobs for the label, hand-placed ones included.
std::vector<Json> jobs(MacSim& mac, const std::string& label = "com.tovrin.daemon") {
    std::vector<Json> found;
    for (const auto& j : mac.request({{"op", "launch.list"}}).value("jobs", Json::array()))
        if (j["label"] == label) found.push_back(j);
    return found;
}

// The administrator prompts the simulated Mac has shown, oldest first.
Json prompts(MacSim& mac) {
    return mac.request({{"op", "admin.prompts"}}).value("prompts", Json::array());
}

// The application's flow goes on meanwhile: the wait turns its event loop.
bool promptWaits(MacSim& mac) {
    return QtLoop::waitUntil([&] {
        const auto all = prompts(mac);
        return !all.empty() && all.back()["answer"].is_null();
    });
}

bool runningFromHere(app::ChargeSettings& settings) {
    return QtLoop::waitUntil(
        [&] {
            return settings.serviceState() == app::ServiceState::running &&
                   settings.identity().daemonPath == app::ChargeSettings::ownDaemonPath();
        },
        std::chrono::seconds(30));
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

    // No launch service at all: nothing can be registered, and the page says why.
    settings.service()->install();
    EXPECT_EQ(settings.service()->lastError(), "The launch service isn’t available.");
}

TEST(ServiceModel, AServiceThatNeverAnswersIsGivenUpAndTheFileTakesThePush) {
    tovrin::test::systemRoot();
    QtLoop loop;
    fakeBundle("Manual", {"install-service.sh"});
    placeLegacyDefinition();
    // Listens where the service would, takes every connection and never answers.
    tovrin::test::FakeService silent(tovrin::test::FakeService::Mode::silent);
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
    // Signed by the build's team, this program's report carries no ad-hoc note.
    EXPECT_EQ(app::Diagnostics::versionLine(),
              QString::fromStdString("Tovrin " + std::string(Build::version) + " (1)"));
    app::ChargeSettings settings;
    settings.beginLive(); // the registration is read at every poll
    EXPECT_EQ(settings.serviceState(), app::ServiceState::notInstalled);

    settings.installService();
    EXPECT_EQ(settings.serviceError(), std::nullopt);
    EXPECT_TRUE(settings.serviceNeedsApproval());
    EXPECT_FALSE(settings.daemonInstalled());
    EXPECT_EQ(settings.serviceState(), app::ServiceState::awaitingApproval);

    // The person is led to Login Items, and allows it there.
    app::ChargeService::openLoginItems();
    EXPECT_EQ(mac.request({{"op", "workspace.opened"}})["urls"],
              Json::array({"x-apple.systempreferences:com.apple.LoginItems-Settings.extension"}));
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

TEST(ServiceModel, AHandInstalledServiceIsReplacedThroughTheAdministratorPrompt) {
    MacSim mac("single-key", 60, {"--percent", "75"});
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    ChargeService::writeConfig({{"limit", 70}});
    const auto old = copyBundle(tovrin::test::systemRoot() / "Apps/Old.app");
    fs::copy_file(fs::path(TOVRIN_SOURCE_DIR) / "Resources/install-service.sh",
                  old / "Contents/Resources/install-service.sh");
    const auto installed =
        tovrin::test::runProgram("/bin/bash", {(old / "Contents/Resources/install-service.sh").string()});
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    ChargeService daemon(mac);
    ASSERT_TRUE(mac.waitFor([&](const Json&) {
        const auto loaded = jobs(mac);
        return loaded.size() == 1 && loaded[0]["status"] == "loaded" && loaded[0]["pid"] != 0;
    })) << mac.request({{"op", "launch.list"}}).dump();

    app::bundle::setPathForTesting(TOVRIN_BUNDLE_DIR);
    app::ChargeSettings settings;
    settings.beginLive();
    EXPECT_EQ(settings.serviceState(), app::ServiceState::needsMigration);
    settings.installService();
    const std::string oldFirst =
        "An earlier version of the charge service was installed by hand and is still "
        "running. It has to be removed before Tovrin can install its own.";
    EXPECT_EQ(settings.serviceError(), oldFirst);
    EXPECT_EQ(jobs(mac).size(), 1u) << "nothing registered beside it";

    // Cancelled: nothing changes, the text stays as it was.
    auto flow = settings.migrateLegacyService();
    EXPECT_TRUE(settings.migrating());
    ASSERT_TRUE(promptWaits(mac));
    ASSERT_TRUE(mac.ok({{"op", "admin.answer"}, {"answer", "cancel"}}));
    ASSERT_TRUE(finished(flow));
    EXPECT_FALSE(settings.migrating());
    EXPECT_FALSE(settings.migrationFallback());
    EXPECT_EQ(settings.serviceState(), app::ServiceState::needsMigration);
    EXPECT_EQ(settings.serviceError(), oldFirst);

    // Refused: the Terminal line is offered.
    flow = settings.migrateLegacyService();
    ASSERT_TRUE(promptWaits(mac));
    ASSERT_TRUE(mac.ok({{"op", "admin.answer"}, {"answer", "fail"}}));
    ASSERT_TRUE(finished(flow));
    EXPECT_TRUE(settings.migrationFallback());
    EXPECT_EQ(settings.serviceError(),
              "macOS didn\u2019t let Tovrin replace the service by itself. The line below "
              "does the same thing in the Terminal.");
    EXPECT_EQ(settings.serviceState(), app::ServiceState::needsMigration);

    // Allowed: the uninstaller runs as root, the old service goes, this copy's is installed.
    flow = settings.migrateLegacyService();
    ASSERT_TRUE(promptWaits(mac));
    ASSERT_TRUE(mac.ok({{"op", "admin.answer"}, {"answer", "allow"}}));
    ASSERT_TRUE(finished(flow));
    EXPECT_FALSE(settings.migrating());
    EXPECT_EQ(settings.serviceState(), app::ServiceState::awaitingApproval);
    EXPECT_EQ(settings.serviceError(), std::nullopt);
    const auto shown = prompts(mac);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2]["prompt"], "Tovrin is replacing the charge service that was installed by hand.");
    EXPECT_EQ(shown[2]["argv"],
              (Json{"/bin/bash", std::string(TOVRIN_BUNDLE_DIR) + "/Contents/Resources/uninstall-service.sh",
                    "--keep-data"}));
    EXPECT_EQ(shown[2]["exit"], 0);
    EXPECT_EQ(ChargeService::config()["limit"], 70) << "the service's data is kept";

    ASSERT_TRUE(mac.ok({{"op", "launch.approve"}}));
    ASSERT_TRUE(runningFromHere(settings)) << daemon.diagnosis();
    // Launchd unloads the old one once it sees its file gone.
    EXPECT_TRUE(mac.waitFor([&](const Json&) { return jobs(mac).size() == 1; }))
        << mac.request({{"op", "launch.list"}}).dump();

    // Everything removed: the service deletes its data and logs, then it is unregistered.
    auto removal = settings.removeEverything();
    ASSERT_TRUE(finished(removal));
    EXPECT_EQ(settings.serviceError(), std::nullopt);
    EXPECT_EQ(settings.serviceState(), app::ServiceState::notInstalled);
    EXPECT_FALSE(fs::exists(ChargeService::dataDir()));
    EXPECT_TRUE(jobs(mac).empty());
}

TEST(ServiceModel, AnEraseTheServiceRefusedStaysShownAcrossPollsUntilTheNextServiceStep) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    app::bundle::setPathForTesting(TOVRIN_BUNDLE_DIR);
    app::ChargeSettings settings;
    settings.beginLive(); // every poll re-reads the registration
    settings.installService();
    ASSERT_EQ(settings.serviceState(), app::ServiceState::awaitingApproval);
    // Registered but not allowed yet, so nothing else holds the socket: this one
    // refuses the purge the way the service does when a directory stays.
    const std::string refusal = "/Library/Logs/Tovrin: Permission denied";
    tovrin::test::FakeService refusing(tovrin::test::FakeService::Mode::answer,
                                       {{"ok", false}, {"message", refusal}});

    auto removal = settings.removeEverything();
    ASSERT_TRUE(finished(removal));
    ASSERT_EQ(refusing.requests().size(), 1u);
    EXPECT_EQ(refusing.requests()[0]["method"], "purgeAllDataWithReply:");
    EXPECT_EQ(settings.serviceState(), app::ServiceState::notInstalled) << "the removal went ahead";
    EXPECT_EQ(settings.serviceError(), refusal);

    // The data is still on disk: the status polls must not turn that into success.
    settings.refreshStatus();
    settings.refreshStatus();
    EXPECT_EQ(settings.serviceError(), refusal);

    // The next step the user starts shows its own outcome instead.
    settings.installService();
    EXPECT_EQ(settings.serviceState(), app::ServiceState::awaitingApproval);
    EXPECT_EQ(settings.serviceError(), std::nullopt);
    settings.refreshStatus();
    EXPECT_EQ(settings.serviceError(), std::nullopt);
}

TEST(ServiceModel, AnOutdatedServiceIsRestartedOnceAndNoMore) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    const auto bundle = copyBundle(tovrin::test::systemRoot() / "Apps/Tovrin.app");
    app::bundle::setPathForTesting(bundle.string());
    ChargeService daemon(mac);
    {
        app::ChargeSettings before;
        before.beginLive();
        before.installService();
        ASSERT_TRUE(mac.ok({{"op", "launch.approve"}}));
        ASSERT_TRUE(runningFromHere(before)) << daemon.diagnosis();
    }
    ASSERT_TRUE(daemon.waitForLog("XPC listening on com.tovrin.daemon.xpc")) << daemon.diagnosis();

    // The application is updated while the old service runs; the new one reads its
    // bundle afresh when it starts.
    writeInfo(bundle, "1.0.0");
    app::bundle::setPathForTesting(bundle.string());
    app::ChargeSettings settings;
    settings.beginLive();
    EXPECT_EQ(settings.serviceState(), app::ServiceState::outdated);
    const std::string restart = "restart requested by the app";
    const auto logged = [](const std::string& line) {
        return ChargeService::count(ChargeService::log(), line);
    };
    ASSERT_TRUE(QtLoop::waitUntil([&] { return logged(restart) == 1; })) << daemon.diagnosis();
    // Launchd starts it again; it is still the old version, and no second restart is asked.
    ASSERT_TRUE(QtLoop::waitUntil([&] { return logged("XPC listening on com.tovrin.daemon.xpc") == 2; },
                                  std::chrono::seconds(30)))
        << daemon.diagnosis();
    QSignalSpy polls(&settings, &app::ChargeSettings::statusRefreshed);
    ASSERT_TRUE(QtLoop::waitUntil([&] { return polls.count() >= 20; }));
    EXPECT_EQ(settings.serviceState(), app::ServiceState::outdated);
    EXPECT_EQ(ChargeService::count(ChargeService::log(), restart), 1) << ChargeService::log();
}

TEST(ServiceModel, AServiceThatStoppedAnsweringIsEndedAndStartedAnewByAReinstall) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    app::bundle::setPathForTesting(TOVRIN_BUNDLE_DIR);
    ChargeService daemon(mac);
    app::ChargeSettings settings;
    settings.beginLive();
    settings.installService();
    ASSERT_TRUE(mac.ok({{"op", "launch.approve"}}));
    ASSERT_TRUE(runningFromHere(settings)) << daemon.diagnosis();
    const int hung = jobs(mac).at(0)["pid"];

    // Stopped, it neither answers nor exits; only its status grows old.
    ASSERT_EQ(::kill(hung, SIGSTOP), 0);
    ASSERT_TRUE(QtLoop::waitUntil([&] { return settings.serviceState() == app::ServiceState::stale; },
                                  std::chrono::seconds(30)))
        << daemon.diagnosis();
    auto repair = settings.reinstallService();
    ASSERT_TRUE(finished(repair));
    EXPECT_EQ(settings.serviceError(), std::nullopt);
    ASSERT_TRUE(runningFromHere(settings)) << daemon.diagnosis();
    const auto now = jobs(mac);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0]["pid"], hung);
    EXPECT_TRUE(QtLoop::waitUntil([&] { return ::kill(hung, 0) != 0; })) << "the hung service is gone";
}

TEST(ServiceModel, AnotherCopysServiceIsTakenOverOnlyFromTheApplicationsFolder) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    ChargeService daemon(mac);
    ASSERT_TRUE(mac.ok(
        {{"op", "launch.register"}, {"bundle", TOVRIN_BUNDLE_DIR}, {"plist", "com.tovrin.daemon.plist"}}));
    ASSERT_TRUE(mac.ok({{"op", "launch.approve"}}));
    ASSERT_TRUE(daemon.waitFor([](const Json& s, const Json&) { return s.contains("daemonPath"); }))
        << daemon.diagnosis();

    // A copy in Downloads leaves the service where it is.
    app::bundle::setPathForTesting(copyBundle(tovrin::test::systemRoot() / "Downloads/Tovrin.app").string());
    {
        app::ChargeSettings elsewhere;
        ASSERT_TRUE(QtLoop::waitUntil([&] {
            elsewhere.refreshStatus();
            return elsewhere.serviceState() == app::ServiceState::otherCopyOutside;
        }));
    }
    EXPECT_EQ(jobs(mac).at(0)["bundle"], TOVRIN_BUNDLE_DIR);

    // A copy in /Applications registers its own, once.
    app::bundle::setPathForTesting(
        copyBundle(tovrin::test::systemRoot() / "Applications/Tovrin.app").string());
    app::ChargeSettings settings;
    settings.beginLive();
    EXPECT_EQ(settings.serviceState(), app::ServiceState::otherCopy);
    ASSERT_TRUE(runningFromHere(settings)) << daemon.diagnosis();
    EXPECT_EQ(jobs(mac).at(0)["bundle"], (tovrin::test::systemRoot() / "Applications/Tovrin.app").string());
}

// The application decides once per process whether the Mac uses its own limit.
TEST(ServiceModel, OnMacOSsOwnLimitTheServiceHandsItBackBeforeItIsRemoved) {
    if (tovrin::test::ranInOwnProcess()) return;
    MacSim mac("native-limit", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    app::bundle::setPathForTesting(TOVRIN_BUNDLE_DIR);
    ChargeService daemon(mac);
    app::ChargeSettings settings;
    settings.beginLive();
    settings.installService();
    ASSERT_TRUE(mac.ok({{"op", "launch.approve"}}));
    ASSERT_TRUE(runningFromHere(settings)) << daemon.diagnosis();
    ASSERT_TRUE(daemon.waitForLog("XPC listening on com.tovrin.daemon.xpc")) << daemon.diagnosis();

    auto removal = settings.removeService();
    ASSERT_TRUE(finished(removal));
    EXPECT_EQ(settings.serviceState(), app::ServiceState::notInstalled);
    const auto log = ChargeService::log();
    EXPECT_EQ(ChargeService::count(log, "charge released by the app"), 1) << log;
    EXPECT_TRUE(jobs(mac).empty());
}

TEST(ServiceModel, ABundleWithoutItsDefinitionIsMissingAPart) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    fakeBundle("Broken", {});
    app::ChargeSettings settings;
    settings.installService();
    EXPECT_EQ(settings.serviceError(), "Part of Tovrin is missing. Download it again and try once more.");
    EXPECT_EQ(settings.serviceState(), app::ServiceState::notInstalled);
}
