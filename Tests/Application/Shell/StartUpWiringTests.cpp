#include "App/ArrivalDoor.hpp"
#include "App/KitAppearance.hpp"
#include "App/OnboardingDoor.hpp"
#include "App/PanelWindows.hpp"
#include "App/SharedEngine.hpp"
#include "App/ShellStartUp.hpp"
#include "App/TovrinWindowController.hpp"
#include "App/WindowModels.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/HistoryModel.hpp"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CountedOnboarding : OnboardingDoor {
    int shown = 0, approval = 0, migration = 0;
    void show(bool, bool, bool) override { ++shown; }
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

} // namespace

// Each change of the service's approval or migration need reaches onboarding
// once, and only the matching one.
TEST(StartUpWiring, ServiceChangesKeepOnboardingsPromptsInStep) {
    QTemporaryDir root;
    ::setenv("TOVRIN_SYSROOT", root.path().toLocal8Bit().constData(), 1);
    ::setenv("XDG_CONFIG_HOME", root.filePath("home").toLocal8Bit().constData(), 1);
    int argc = 1;
    char name[] = "shell-tests";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    KitAppearance appearance;
    SharedEngine engines;
    PanelWindows panels(engines, appearance, {});
    NoModels models;
    TovrinWindowController windows(engines, appearance, {}, models, panels);
    app::ChargeSettings settings;
    app::HistoryModel history;
    CountedOnboarding onboarding;
    CountedArrival arrival;
    ShellStartUp startUp(settings, history, windows, onboarding, arrival);

    emit settings.serviceNeedsApprovalChanged();
    emit settings.serviceNeedsApprovalChanged();
    EXPECT_EQ(onboarding.approval, 2);
    EXPECT_EQ(onboarding.migration, 0);
    emit settings.serviceNeedsMigrationChanged();
    EXPECT_EQ(onboarding.approval, 2);
    EXPECT_EQ(onboarding.migration, 1);
    EXPECT_EQ(onboarding.shown, 0);
}
