/*
 * Carries out each start-up effect by handing it to the settings, history, window controller,
 * onboarding door or arrival door it was given by reference, so all of them must outlive it. The
 * constructor also ties the settings' approval and migration change signals to the onboarding
 * door's two syncs, and the window controller's runSetupAgain to a full onboarding.
 */
#include "App/Shell/ShellStartUp.hpp"

#include "App/Arrival/ArrivalDoor.hpp"
#include "App/Windows/OnboardingDoor.hpp"
#include "App/Windows/OnboardingWindowController.hpp"
#include "App/Windows/TovrinWindowController.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/HistoryModel.hpp"

#include <QTimer>

ShellStartUp::ShellStartUp(app::ChargeSettings& settings, app::HistoryModel& history,
                           TovrinWindowController& windows, OnboardingDoor& onboarding, ArrivalDoor& arrival)
    : settings_(settings), history_(history), windows_(windows), onboarding_(onboarding), arrival_(arrival) {
    connect(&settings_, &app::ChargeSettings::serviceNeedsApprovalChanged, this, [this] { syncApproval(); });
    connect(&settings_, &app::ChargeSettings::serviceNeedsMigrationChanged, this,
            [this] { syncMigration(); });
    // The whole onboarding, as on a first run: with the service ready its
    // welcome goes straight to the hand-over, where review would offer to
    // install a helper that is already there.
    connect(&windows_, &TovrinWindowController::runSetupAgain, this,
            [this] { onboarding_.show(false, false, false); });
}

void ShellStartUp::activateArrival() {
    arrival_.activate();
}

void ShellStartUp::previewArrivalAfter(std::chrono::milliseconds delay) {
    // The timer is tied to this object, so the preview is dropped if this object is destroyed
    // first.
    QTimer::singleShot(delay, this, [this] { arrival_.preview(); });
}

void ShellStartUp::refreshHistory() {
    // History is refreshed against the current thermal limit setting.
    history_.refresh(settings_.thermalLimit());
}

void ShellStartUp::refreshStatus() {
    settings_.refreshStatus();
}

bool ShellStartUp::onboardingSeen() {
    // Static: reads the stored seen flag without needing any onboarding window.
    return OnboardingWindowController::seen();
}

bool ShellStartUp::serviceInstalled() {
    return settings_.daemonInstalled();
}

void ShellStartUp::showOnboarding(bool review) {
    // Always the full onboarding, never the approval-only or migration-only prompt.
    onboarding_.show(review, false, false);
}

void ShellStartUp::showPanelForReview() {
    windows_.showPanelForReview();
}

void ShellStartUp::showMainWindow(std::optional<app::AppSection> section) {
    windows_.show(section);
}

void ShellStartUp::syncApproval() {
    onboarding_.syncApproval();
}

void ShellStartUp::syncMigration() {
    onboarding_.syncMigration();
}
