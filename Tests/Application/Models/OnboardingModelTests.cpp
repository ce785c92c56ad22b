// The onboarding's step model against the real service registration on the
// simulated Mac: the install, the wait for approval in Login Items with its
// 1 s poll, and what the model leaves behind in the settings model's poll.
#include "Integration/ChargeService.hpp"
#include "Models/AppBundle.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/OnboardingModel.hpp"
#include "QtLoop.hpp"

#include <QFuture>
#include <gtest/gtest.h>

using app::onboarding::Stage;
using tovrin::test::MacSim;
namespace fs = std::filesystem;

namespace {

// In seconds. The model switches ChargeSettings to the fast poll while it waits on the service and
// back to the slow poll when it stops.
constexpr double slowPoll = 30, fastPoll = 1.5; // the settings model's status poll, in seconds

// What the model did outside itself.
struct Recorded {
    // copied holds clipboard texts, opened holds targets passed to the open effect, and seen
    // counts calls of the fourth effect, which runs once when done is reached.
    std::vector<QString> copied, opened;
    int seen = 0;
};

// The probe effect resolves at once with a Supported result. The lambdas hold `r` by reference, so
// Recorded must outlive the model.
app::OnboardingModel::Effects recording(Recorded& r) {
    return {
        [] {
            return QtFuture::makeReadyFuture<app::probe::Result>(app::probe::Supported{"key", "cut", true});
        },
        [&r](const QString& text) { r.copied.push_back(text); },
        [&r](const QString& target) { r.opened.push_back(target); },
        [&r] { ++r.seen; },
        [](app::probe::Unsupported) { return QString("unsupported"); },
        [] { return QString("412 KB"); }};
}

const app::OnboardingModel::Lock keys{false, false, 15};

bool reaches(const app::OnboardingModel& model, Stage stage) {
    // Waits for the stage for up to 20 s.
    return QtLoop::waitUntil([&] { return model.step().stage == stage; }, std::chrono::seconds(20));
}

// Each test calls this before building ChargeSettings, so settings land under the system root.
// Unlike the notifier fixture, it does not create the directory.
void setUp() {
    const auto home = tovrin::test::systemRoot() / "home/.config";
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
}

} // namespace

TEST(OnboardingModel, InstallWaitsForApprovalThenThePollMovesOnAndStops) {
    setUp();
    MacSim mac("single-key", 60, {"--percent", "75"});
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    app::bundle::setPathForTesting(TOVRIN_BUNDLE_DIR);
    app::ChargeSettings settings;
    ASSERT_EQ(settings.pollPeriod(), slowPoll);
    Recorded r;
    app::OnboardingModel model(settings, {}, keys, recording(r));

    // check runs the probe effect; its Supported result leads to the welcome step.
    model.check();
    ASSERT_TRUE(reaches(model, Stage::welcome));
    EXPECT_EQ(model.step(), app::onboarding::Step::welcome(true, true));
    // Entering the service step starts polling and switches the settings poll to fast.
    model.next();
    EXPECT_EQ(model.step().stage, Stage::service);
    EXPECT_TRUE(model.polling());
    EXPECT_EQ(settings.pollPeriod(), fastPoll);

    // The service is registered but still needs approval in Login Items.
    model.install();
    EXPECT_EQ(model.step().stage, Stage::awaitingApproval);
    EXPECT_TRUE(settings.serviceNeedsApproval());
    model.syncPolling(); // joins the live watchers once, however often it runs
    model.syncPolling();
    EXPECT_TRUE(model.polling());

    // Login Items are opened through the simulated workspace, not the recorded open effect, so
    // r.opened stays empty here.
    model.openLoginItems();
    EXPECT_EQ(
        mac.request({{"op", "workspace.opened"}})["urls"],
        tovrin::test::Json::array({"x-apple.systempreferences:com.apple.LoginItems-Settings.extension"}));
    // Approves the service in the simulated launch system. The daemon's diagnosis is printed if
    // handOver is not reached.
    ASSERT_TRUE(mac.ok({{"op", "launch.approve"}}));
    ChargeService daemon(mac);
    ASSERT_TRUE(reaches(model, Stage::handOver)) << daemon.diagnosis();
    // At handOver the model stops polling, leaves the live watchers and restores the slow poll.
    EXPECT_FALSE(model.polling());
    EXPECT_FALSE(model.live());
    EXPECT_EQ(settings.pollPeriod(), slowPoll) << "the live watchers are back where they were";

    // Ready now: back skips the service step, and the rest goes on to done.
    model.back();
    EXPECT_EQ(model.step().stage, Stage::welcome);
    model.next();
    EXPECT_EQ(model.step().stage, Stage::handOver);
    // These two go through the recorded open effect, in call order.
    model.openBatterySettings();
    model.openTerminal();
    EXPECT_EQ(r.opened,
              (std::vector<QString>{"x-apple.systempreferences:com.apple.Battery-Settings.extension",
                                    "/System/Applications/Utilities/Terminal.app"}));
    EXPECT_TRUE(model.batteryOpened());
    model.next();
    // Option 2 is expected to set a 90 limit with a hysteresis of 20.
    model.apply(2);
    EXPECT_EQ(settings.limit(), 90);
    EXPECT_EQ(settings.hysteresis(), 20);
    model.next();
    EXPECT_EQ(model.step().stage, Stage::done);
    // The done effect ran exactly once.
    EXPECT_EQ(r.seen, 1);
}

TEST(OnboardingModel, TheApprovalPromptEndsAtDone) {
    setUp();
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    app::bundle::setPathForTesting(TOVRIN_BUNDLE_DIR);
    app::ChargeSettings settings;
    // Installed before the model exists, so the service already needs approval.
    settings.installService();
    ASSERT_TRUE(settings.serviceNeedsApproval());
    Recorded r;
    {
        // With these options the model opens straight at awaitingApproval.
        app::OnboardingModel prompt(settings, {false, true, false}, keys, recording(r));
        EXPECT_EQ(prompt.step().stage, Stage::awaitingApproval);
        prompt.check(); // a prompt runs no probe
        prompt.syncPolling();
        EXPECT_EQ(settings.pollPeriod(), fastPoll);
        ASSERT_TRUE(mac.ok({{"op", "launch.approve"}}));
        // Approval alone carries the prompt through to done, driven by its poll.
        ASSERT_TRUE(reaches(prompt, Stage::done));
        EXPECT_FALSE(prompt.canGoBack());
        EXPECT_TRUE(prompt.railFractionValue() == QVariant(1.0));
    }
    // Destroying the prompt puts the settings poll back to slow.
    EXPECT_EQ(settings.pollPeriod(), slowPoll);
}

TEST(OnboardingModel, AFailedInstallShowsItsWordsAndStopsThePoll) {
    setUp();
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    Recorded r;
    // A service installed by hand is in the way.
    const auto legacy = tovrin::test::systemRoot() / "Library/LaunchDaemons";
    fs::create_directories(legacy);
    std::ofstream(legacy / "com.tovrin.daemon.plist") << "a definition a person put there";
    // A build that ships no hand installer has to replace it first.
    const auto bundle = tovrin::test::systemRoot() / "Apps/Signed.app";
    fs::create_directories(bundle / "Contents/Resources");
    // The bundle ships an uninstaller but no installer.
    std::ofstream(bundle / "Contents/Resources/uninstall-service.sh") << "#!/bin/sh\n";
    app::bundle::setPathForTesting(bundle.string());
    app::ChargeSettings settings;
    app::OnboardingModel model(settings, {true, false, false}, keys, recording(r));
    model.check();
    ASSERT_TRUE(reaches(model, Stage::welcome));
    model.next();
    EXPECT_EQ(model.step().stage, Stage::service);
    EXPECT_TRUE(model.polling());
    model.install();
    // The install refuses while the hand-installed service is present and shows this text. The
    // failure stops polling and restores the slow poll.
    EXPECT_EQ(model.step().stage, Stage::installFailed);
    EXPECT_EQ(
        model.step().message.toStdString(),
        "An earlier version of the charge service was installed by hand and is still running. It has to be "
        "removed before Tovrin can install its own.");
    EXPECT_FALSE(model.polling());
    EXPECT_EQ(settings.pollPeriod(), slowPoll);
}

TEST(OnboardingModel, WithNoLineToCopyTheClipboardIsLeftAlone) {
    setUp();
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    // A bundle without the hand installer and without the uninstaller.
    const auto bundle = tovrin::test::systemRoot() / "Apps/Bare.app";
    fs::create_directories(bundle / "Contents/Resources");
    // The bundle has neither script, so there is no command line to offer.
    app::bundle::setPathForTesting(bundle.string());
    app::ChargeSettings settings;
    Recorded r;
    app::OnboardingModel model(settings, {}, keys, recording(r));
    model.copyCommand();
    EXPECT_TRUE(r.copied.empty());
    EXPECT_FALSE(model.copied());

    // With an installer, the line is copied and every copy button says so.
    std::ofstream(bundle / "Contents/Resources/install-service.sh") << "#!/bin/sh\n";
    app::OnboardingModel withInstaller(settings, {}, keys, recording(r));
    withInstaller.copyCommand();
    ASSERT_EQ(r.copied.size(), 1u);
    // The script path is quoted in single quotes after sudo bash.
    EXPECT_EQ(r.copied[0],
              "sudo bash '" +
                  QString::fromStdString((bundle / "Contents/Resources/install-service.sh").string()) + "'");
    EXPECT_TRUE(withInstaller.copied());
}

// The replacement prompt: the administrator prompt never holds the window up
// (its poll goes on meanwhile); cancelled, the step stays; allowed, the new
// service waits for approval and the prompt ends at done.
TEST(OnboardingModel, TheReplacementPromptWaitsOnTheAdministratorWithoutHoldingTheWindow) {
    setUp();
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    const auto legacy = tovrin::test::systemRoot() / "Library/LaunchDaemons";
    fs::create_directories(legacy);
    // The hand-installed definition makes the settings report that a migration is needed.
    std::ofstream(legacy / "com.tovrin.daemon.plist") << "{}";
    app::bundle::setPathForTesting(TOVRIN_BUNDLE_DIR);
    app::ChargeSettings settings;
    ASSERT_TRUE(settings.serviceNeedsMigration());
    Recorded r;
    // With these options the model opens at the service step.
    app::OnboardingModel prompt(settings, {false, false, true}, keys, recording(r));
    prompt.syncPolling();
    ASSERT_EQ(prompt.step().stage, Stage::service);
    // True while the latest administrator prompt has no answer yet.
    const auto waiting = [&] {
        const auto all = mac.request({{"op", "admin.prompts"}}).value("prompts", tovrin::test::Json::array());
        return !all.empty() && all.back()["answer"].is_null();
    };

    // migrate returns at once; the administrator prompt is answered later through the simulator.
    prompt.migrate();
    ASSERT_TRUE(QtLoop::waitUntil(waiting));
    EXPECT_TRUE(settings.migrating());
    // While migrating, the first button reads Replacing… and is disabled.
    EXPECT_EQ(prompt.buttons()[0].toMap()["title"], "Replacing\u2026");
    EXPECT_EQ(prompt.buttons()[0].toMap()["enabled"], false);
    int refreshed = 0;
    QObject::connect(&settings, &app::ChargeSettings::statusRefreshed, [&] { ++refreshed; });
    // Two status refreshes while the prompt is up show that the event loop keeps running.
    ASSERT_TRUE(QtLoop::waitUntil([&] { return refreshed >= 2; })) << "the poll ticks while the prompt is up";
    // A cancel ends the migration and leaves the stage and the poll unchanged.
    ASSERT_TRUE(mac.ok({{"op", "admin.answer"}, {"answer", "cancel"}}));
    ASSERT_TRUE(QtLoop::waitUntil([&] { return !settings.migrating(); }));
    EXPECT_EQ(prompt.step().stage, Stage::service);
    EXPECT_TRUE(prompt.polling()) << "a cancelled replacement leaves the poll as it was";

    prompt.migrate();
    ASSERT_TRUE(QtLoop::waitUntil(waiting));
    // Once allowed, the new service waits for approval; approving it leads to done, and polling
    // stops there.
    ASSERT_TRUE(mac.ok({{"op", "admin.answer"}, {"answer", "allow"}}));
    ASSERT_TRUE(reaches(prompt, Stage::awaitingApproval)) << settings.serviceErrorText().toStdString();
    EXPECT_TRUE(prompt.polling());
    ASSERT_TRUE(mac.ok({{"op", "launch.approve"}}));
    ASSERT_TRUE(reaches(prompt, Stage::done));
    EXPECT_FALSE(prompt.polling());
}
