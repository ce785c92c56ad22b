// The onboarding window, drawn offscreen, over the settings model and the
// simulated Mac's launch service: built again when shown while closed, kept
// while on screen, and the two prompts opened or held back.
#include "App/Engine/UiSetup.hpp"
#include "App/Kit/KitAppearance.hpp"
#include "App/Windows/OnboardingWindowController.hpp"
#include "MacSimFixture.hpp"
#include "Models/AppBundle.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/UserDefaults.hpp"
#include "OwnProcess.hpp"

#include <QElapsedTimer>
#include <QFuture>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickView>
#include <fstream>
#include <gtest/gtest.h>

using app::onboarding::Stage;
using tovrin::test::MacSim;
namespace fs = std::filesystem;

namespace {

bool waitUntil(const std::function<bool()>& holds) {
    QElapsedTimer clock;
    clock.start();
    while (!holds()) {
        if (clock.elapsed() > 20000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

struct Desk {
    Desk() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        const auto home = tovrin::test::systemRoot() / "home/.config";
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    }
    int argc = 1;
    char name[16] = "onboarding";
    char* argv[2] = {name, nullptr};
};

app::OnboardingModel::Effects quiet(int& seen) {
    return {[] {
                return QtFuture::makeReadyFuture<app::probe::Result>(app::probe::Supported{"key", {}, false});
            },
            [](const QString&) {},
            [](const QString&) {},
            [&seen] {
                ++seen;
                app::userDefaults()->setValue("onboardingSeen", true);
            },
            [](app::probe::Unsupported) { return QString(); },
            [] { return QString("412 KB"); }};
}

} // namespace

TEST(OnboardingWindow, KeptWhileOnScreenBuiltAgainOnceClosedAndThePromptsHeldBackAfterAClose) {
    if (tovrin::test::ranInOwnProcess()) return;
    Desk desk;
    QGuiApplication application(desk.argc, desk.argv);
    KitAppearance appearance;
    ui::registerTypes(appearance);
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    app::bundle::setPathForTesting(TOVRIN_BUNDLE_DIR);
    app::ChargeSettings settings;
    settings.installService(); // registered; macOS waits for the approval
    ASSERT_TRUE(settings.serviceNeedsApproval());
    int seen = 0;
    OnboardingWindowController onboarding(settings, quiet(seen));

    // Before the first onboarding was ever closed, the approval prompt waits.
    onboarding.syncApproval();
    EXPECT_FALSE(onboarding.visible());

    onboarding.show(false, false, false);
    ASSERT_TRUE(onboarding.visible());
    EXPECT_EQ(onboarding.window()->title(), "Welcome to Tovrin");
    EXPECT_EQ(onboarding.window()->size(), QSize(700, 480));
    ASSERT_TRUE(waitUntil([&] { return onboarding.model()->step().stage == Stage::welcome; }));
    // Watched, not compared by address: a new model may take the old one's place.
    QPointer<app::OnboardingModel> first = onboarding.model();

    // A prompt asked for while the onboarding is on screen changes nothing but the poll.
    onboarding.show(false, true, false);
    EXPECT_EQ(onboarding.model(), first);
    EXPECT_EQ(onboarding.model()->step().stage, Stage::welcome);
    EXPECT_EQ(onboarding.window()->title(), "Welcome to Tovrin");
    onboarding.syncApproval();
    EXPECT_EQ(onboarding.model(), first);

    // The title bar's close counts as "Not now": seen, and nothing built again until shown.
    onboarding.window()->close();
    EXPECT_FALSE(onboarding.visible());
    EXPECT_TRUE(OnboardingWindowController::seen());
    EXPECT_FALSE(onboarding.model()->polling());

    // Seen once, the approval prompt opens while macOS waits; closing it, by Escape as well, holds it back.
    onboarding.syncApproval();
    ASSERT_TRUE(onboarding.visible());
    EXPECT_EQ(onboarding.window()->title(), "Tovrin needs your OK");
    EXPECT_EQ(onboarding.model()->step().stage, Stage::awaitingApproval);
    EXPECT_TRUE(onboarding.model()->polling());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(onboarding.window(), &escape);
    EXPECT_FALSE(onboarding.visible());
    onboarding.syncApproval();
    EXPECT_FALSE(onboarding.visible());

    // Both prompts at once start at the service step, titled for the prompt.
    onboarding.show(false, true, true);
    ASSERT_TRUE(first.isNull()) << "built again";
    EXPECT_EQ(onboarding.model()->step().stage, Stage::service);
    EXPECT_EQ(onboarding.window()->title(), "Tovrin needs your OK");
    EXPECT_TRUE(onboarding.model()->polling());
    onboarding.dismiss();
    EXPECT_FALSE(onboarding.visible());
    EXPECT_FALSE(onboarding.model()->polling());

    // Closed once, neither prompt opens again in this run.
    onboarding.syncApproval();
    EXPECT_FALSE(onboarding.visible());
    const auto legacy = tovrin::test::systemRoot() / "Library/LaunchDaemons";
    fs::create_directories(legacy);
    std::ofstream(legacy / "com.tovrin.daemon.plist") << "{}";
    settings.load();
    ASSERT_TRUE(settings.serviceNeedsMigration());
    onboarding.syncMigration();
    EXPECT_FALSE(onboarding.visible());

    // "Run setup again" still opens a fresh onboarding.
    onboarding.show(false, false, false);
    EXPECT_TRUE(onboarding.visible());
    EXPECT_EQ(onboarding.model()->step().stage, Stage::checking);
}

TEST(OnboardingWindow, TheReplacementPromptOpensEvenOnAFirstRun) {
    if (tovrin::test::ranInOwnProcess()) return;
    Desk desk;
    QGuiApplication application(desk.argc, desk.argv);
    KitAppearance appearance;
    ui::registerTypes(appearance);
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    const auto legacy = tovrin::test::systemRoot() / "Library/LaunchDaemons";
    fs::create_directories(legacy);
    std::ofstream(legacy / "com.tovrin.daemon.plist") << "{}";
    app::bundle::setPathForTesting(TOVRIN_BUNDLE_DIR);
    app::ChargeSettings settings;
    ASSERT_TRUE(settings.serviceNeedsMigration());
    ASSERT_FALSE(OnboardingWindowController::seen());
    int seen = 0;
    OnboardingWindowController onboarding(settings, quiet(seen));
    onboarding.syncMigration();
    ASSERT_TRUE(onboarding.visible());
    EXPECT_EQ(onboarding.window()->title(), "Tovrin needs your OK");
    EXPECT_TRUE(onboarding.model()->mode().migrationOnly);
    EXPECT_FALSE(onboarding.model()->canGoBack());
}
