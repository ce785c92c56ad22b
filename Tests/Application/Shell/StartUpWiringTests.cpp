#include "App/Arrival/ArrivalDoor.hpp"
#include "App/Engine/SharedEngine.hpp"
#include "App/Kit/KitAppearance.hpp"
#include "App/Shell/ShellStartUp.hpp"
#include "App/Windows/OnboardingDoor.hpp"
#include "App/Windows/PanelWindows.hpp"
#include "App/Windows/TovrinWindowController.hpp"
#include "App/Windows/WindowModels.hpp"
#include "Logic/Onboarding/StepMachine.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/HistoryModel.hpp"
#include "OwnProcess.hpp"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {

// Counts the prompts' synchronisations and keeps the mode of every showing.
struct CountedOnboarding : OnboardingDoor {
    std::vector<app::onboarding::Mode> shown;
    int approval = 0, migration = 0;
    void show(bool review, bool approvalOnly, bool migrationOnly) override {
        shown.push_back({review, approvalOnly, migrationOnly});
    }
    void syncApproval() override { ++approval; }
    void syncMigration() override { ++migration; }
};

struct CountedArrival : ArrivalDoor {
    int activated = 0, previews = 0;
    void activate() override { ++activated; }
    void preview() override { ++previews; }
};

struct NoModels : WindowModels {
    void checkForUpdatesIfAutomatic() override {}
    void loadSettings() override {}
    void joinLive() override {}
    void leaveLive() override {}
    void refreshStatus() override {}
    void refreshLoginItem() override {}
    void refreshHistory() override {}
    void setHistoryLive(bool) override {}
};

// The start-up wiring over real models and controllers, its doors counted;
// everything it reads and writes lives in a directory of its own.
struct Wiring {
    QTemporaryDir root;
    // Set before anything below reads them.
    bool privateDirectories =
        ::setenv("TOVRIN_SYSROOT", root.path().toLocal8Bit().constData(), 1) == 0 &&
        ::setenv("XDG_CONFIG_HOME", root.filePath("home").toLocal8Bit().constData(), 1) == 0;
    int argc = 1;
    char name[12] = "shell-tests";
    char* argv[2] = {name, nullptr};
    QGuiApplication application{argc, argv};
    KitAppearance appearance;
    SharedEngine engines;
    PanelWindows panels{engines, appearance, QVariantMap{}};
    NoModels models;
    TovrinWindowController windows{engines, appearance, QVariantMap{}, models, panels};
    app::ChargeSettings settings;
    app::HistoryModel history;
    CountedOnboarding onboarding;
    CountedArrival arrival;
    ShellStartUp startUp{settings, history, windows, onboarding, arrival};
};

} // namespace

// Each change of the service's approval or migration need reaches onboarding
// once, and only the matching one.
TEST(StartUpWiring, ServiceChangesKeepOnboardingsPromptsInStep) {
    if (tovrin::test::ranInOwnProcess()) return;
    Wiring wiring;
    auto& settings = wiring.settings;
    auto& onboarding = wiring.onboarding;
    emit settings.serviceNeedsApprovalChanged();
    emit settings.serviceNeedsApprovalChanged();
    EXPECT_EQ(onboarding.approval, 2);
    EXPECT_EQ(onboarding.migration, 0);
    emit settings.serviceNeedsMigrationChanged();
    EXPECT_EQ(onboarding.approval, 2);
    EXPECT_EQ(onboarding.migration, 1);
    EXPECT_TRUE(onboarding.shown.empty());
}

// This Mac's "Run setup again" is the whole onboarding: neither review nor
// one of the two prompts.
TEST(StartUpWiring, RunSetupAgainOpensTheFullOnboarding) {
    if (tovrin::test::ranInOwnProcess()) return;
    Wiring wiring;
    auto& onboarding = wiring.onboarding;
    emit wiring.windows.runSetupAgain();
    ASSERT_EQ(onboarding.shown.size(), 1u);
    const auto& mode = onboarding.shown.front();
    EXPECT_EQ(std::tuple(mode.review, mode.approvalOnly, mode.migrationOnly), std::tuple(false, false, false))
        << "review, approval only, migration only";
}
