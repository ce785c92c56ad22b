/*
 * Forwards each request from opening and closing the main window to the app model that serves it,
 * with no state of its own.
 */
#include "App/Windows/WindowModels.hpp"

#include "Models/ChargeSettings.hpp"
#include "Models/HistoryModel.hpp"
#include "Models/LoginItem.hpp"
#include "Models/Updater.hpp"

// Starts a background check only when automatic checks are on.
void SharedWindowModels::checkForUpdatesIfAutomatic() {
    if (updates_.automatic()) updates_.checkInBackground();
}

void SharedWindowModels::loadSettings() {
    settings_.load();
}

void SharedWindowModels::joinLive() {
    settings_.beginLive();
}

void SharedWindowModels::leaveLive() {
    settings_.endLive();
}

void SharedWindowModels::refreshStatus() {
    settings_.refreshStatus();
}

void SharedWindowModels::refreshLoginItem() {
    loginItem_.refresh();
}

// Uses the settings' current thermal limit, so settings should be loaded first, as
// TovrinWindowController::show does.
void SharedWindowModels::refreshHistory() {
    history_.refresh(settings_.thermalLimit());
}

void SharedWindowModels::setHistoryLive(bool on) {
    history_.setLive(on);
}
