/*
 * Turns the command line into start-up options and plays them against the application's effects.
 * `startUpOptions` scans every argument, `StartUp::run` performs the whole first-start sequence
 * once, and `openAsked` replays only the arrival preview and windows a later start asks for. Both
 * paths go through `openWindows`, so onboarding, panel and main window open in the same order
 * either way.
 */
#include "Logic/Shell/StartUp.hpp"

namespace app {

StartUpOptions startUpOptions(const QStringList& arguments) {
    StartUpOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--arrival")) options.arrival = true;
        if (argument == QLatin1String("--onboarding")) options.onboarding = true;
        if (argument == QLatin1String("--panel") || argument == QLatin1String("--panneau"))
            options.panel = true;
        // Only the first settings flag counts. Its section is filled only when a next argument
        // exists, so "--settings" given last leaves the outer optional engaged but holding nil,
        // which still counts as asking for a window.
        if (!options.settings &&
            (argument == QLatin1String("--settings") || argument == QLatin1String("--reglages"))) {
            options.settings.emplace();
            if (i + 1 < arguments.size()) *options.settings = named(arguments[i + 1].toStdString());
        }
    }
    return options;
}

namespace {

void openWindows(const StartUpOptions& options, StartUpEffects& effects) {
    if (options.onboarding) effects.showOnboarding(true);
    if (options.panel) effects.showPanelForReview();
    if (options.settings) effects.showMainWindow(*options.settings);
}

} // namespace

void openAsked(const StartUpOptions& options, StartUpEffects& effects) {
    if (options.arrival) effects.previewArrivalAfter(arrivalPreviewDelay);
    openWindows(options, effects);
}

bool StartUp::run(StartUpEffects& effects) {
    if (ran_) return false;
    ran_ = true;
    effects.activateArrival();
    if (options_.arrival) effects.previewArrivalAfter(arrivalPreviewDelay);
    effects.refreshHistory();
    effects.refreshStatus();
    if (!effects.onboardingSeen() && !effects.serviceInstalled() && !options_.asksForWindow())
        effects.showOnboarding(false);
    openWindows(options_, effects);
    effects.syncApproval();
    effects.syncMigration();
    return true;
}

} // namespace app
