#pragma once

#include "Logic/Shell/AppSection.hpp"

#include <QStringList>
#include <chrono>
#include <optional>

namespace app {

// What the command line asks of start-up. Options match whole arguments only;
// anything else is ignored.
struct StartUpOptions {
    bool arrival = false;    // "--arrival"
    bool onboarding = false; // "--onboarding"
    bool panel = false;      // "--panel", "--panneau"
    // "--settings" or "--reglages" (the first one), with the section its next
    // word names: nil when there is no next word or it names no section.
    std::optional<std::optional<AppSection>> settings;

    // A window was asked for, so a first start does not open onboarding.
    bool asksForWindow() const { return panel || settings.has_value(); }
};

// `arguments` as the process has them, the program path first.
StartUpOptions startUpOptions(const QStringList& arguments);

// How long after start "--arrival" plays the animation.
inline constexpr std::chrono::milliseconds arrivalPreviewDelay{600};

// What start-up does to the rest of the application, in the order it does it.
class StartUpEffects {
  public:
    virtual ~StartUpEffects() = default;
    virtual void activateArrival() = 0;
    virtual void previewArrivalAfter(std::chrono::milliseconds delay) = 0;
    virtual void refreshHistory() = 0;
    virtual void refreshStatus() = 0;
    virtual bool onboardingSeen() = 0;
    virtual bool serviceInstalled() = 0;
    virtual void showOnboarding(bool review) = 0;
    virtual void showPanelForReview() = 0;
    // nil: the main window's current section.
    virtual void showMainWindow(std::optional<AppSection> section) = 0;
    virtual void syncApproval() = 0;
    virtual void syncMigration() = 0;
};

// A later start's arguments, handed to the one running in the session: what
// they ask to open or play, and nothing of the rest of start-up, which ran
// with the first.
void openAsked(const StartUpOptions& options, StartUpEffects& effects);

// The start-up sequence, once the tray icon is up. It must run once per
// process however often the icon is shown again, hence the guard.
class StartUp {
  public:
    explicit StartUp(StartUpOptions options) : options_(std::move(options)) {}

    // Runs the sequence the first time; later calls do nothing and answer false.
    bool run(StartUpEffects& effects);

  private:
    StartUpOptions options_;
    bool ran_ = false;
};

} // namespace app
