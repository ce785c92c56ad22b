#pragma once

#include "Logic/Shell/StartUp.hpp"

#include <QObject>

class ArrivalDoor;
class OnboardingDoor;
class TovrinWindowController;
namespace app {
class ChargeSettings;
class HistoryModel;
} // namespace app

// Start-up's effects on the application's models, windows and doors; and,
// from its creation on, onboarding's approval-only and migration-only prompts
// kept in step with every change of the service's state, and This Mac's "Run
// setup again" leading to onboarding.
class ShellStartUp : public QObject, public app::StartUpEffects {
    Q_OBJECT
  public:
    ShellStartUp(app::ChargeSettings& settings, app::HistoryModel& history, TovrinWindowController& windows,
                 OnboardingDoor& onboarding, ArrivalDoor& arrival);

    void activateArrival() override;
    void previewArrivalAfter(std::chrono::milliseconds delay) override;
    void refreshHistory() override;
    void refreshStatus() override;
    bool onboardingSeen() override;
    bool serviceInstalled() override;
    void showOnboarding(bool review) override;
    void showPanelForReview() override;
    void showMainWindow(std::optional<app::AppSection> section) override;
    void syncApproval() override;
    void syncMigration() override;

  private:
    app::ChargeSettings& settings_;
    app::HistoryModel& history_;
    TovrinWindowController& windows_;
    OnboardingDoor& onboarding_;
    ArrivalDoor& arrival_;
};
