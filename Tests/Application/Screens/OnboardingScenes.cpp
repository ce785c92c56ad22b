/*
 * Builds the named onboarding scenes that the screen tests render, each as a map of the words and
 * flags the screens read. A Fixture pairs a ScreenFacts, made by at from a stage, common defaults
 * and an optional edit, with settings for the tuning screen. words runs the onboarding logic over
 * a fixture: screen, buttons, progress, rail and profile cards. onboardingScenes builds the list,
 * patches what the edits cannot carry, then converts each fixture in list order.
 */
#include "OnboardingScenes.hpp"

#include "Logic/Onboarding/Profiles.hpp"
#include "Logic/Onboarding/ScreenMaps.hpp"
#include "Logic/Onboarding/Screens.hpp"

using namespace app::onboarding;

namespace {

// The defaults match the most common scene: hysteresis 20, profiles enabled, login off and no
// login error. name points at a string literal and is only held.
struct Fixture {
    Fixture(const char* name, ScreenFacts facts, int hysteresis = 20, bool profilesEnabled = true,
            bool loginOn = false, QString loginError = {})
        : name(name), facts(std::move(facts)), hysteresis(hysteresis), profilesEnabled(profilesEnabled),
          loginOn(loginOn), loginError(std::move(loginError)) {}
    const char* name;
    ScreenFacts facts;
    int hysteresis;
    bool profilesEnabled;
    bool loginOn;
    QString loginError;
};

// change is a plain function pointer, so only captureless lambdas fit. It runs last, so it can
// replace the step that Step::at set from the stage; "welcome" does this with Step::welcome(true,
// true).
ScreenFacts at(Stage stage, void (*change)(ScreenFacts&) = nullptr) {
    ScreenFacts f;
    f.step = Step::at(stage);
    f.daemonSize = "412 KB";
    f.installCommand = "sudo bash '/Applications/Tovrin.app/Contents/Resources/install-service.sh'";
    f.migrationCommand =
        "sudo bash '/Applications/Tovrin.app/Contents/Resources/uninstall-service.sh' --keep-data";
    f.macOSMajor = 15;
    f.limit = 80;
    f.restingFloor = 60;
    if (change) change(f);
    return f;
}

// progress and railFraction are optional. Their keys are inserted only when they have a value, so
// a scene without a rail position has no progress or railName key at all. An empty loginError
// selects the default help line.
QVariantMap words(const Fixture& fixture) {
    const auto& f = fixture.facts;
    const auto index = progress(f.step.stage, f.mode, f.usesNative);
    const auto fraction = railFraction(f.step.stage, f.mode, f.usesNative);
    QVariantMap w{
        {"screen", toMap(screen(f))},
        {"buttons", toList(buttons(f))},
        {"canGoBack", canGoBack(f.step.stage, f.mode)},
        {"stepCount", stepCount(f.usesNative)},
        {"copied", f.copied},
        {"profiles", profileCards(f.limit, fixture.hysteresis, f.usesNative)},
        {"profilesEnabled", fixture.profilesEnabled},
        {"loginOn", fixture.loginOn},
        {"loginHelp", fixture.loginError.isEmpty()
                          ? QStringLiteral("No Dock icon, no window — just the flame in the menu bar.")
                          : fixture.loginError}};
    if (index) {
        w.insert("progress", *index);
        // railName takes the step's index together with the total from stepCount, so native and
        // non-native flows can name their steps differently.
        w.insert("railName", railName(*index, stepCount(f.usesNative)));
    }
    if (fraction) w.insert("railFraction", *fraction);
    return w;
}

} // namespace

std::vector<std::pair<QString, QVariantMap>> onboardingScenes() {
    // These modes and the locked message are locals. An edit passed to at cannot capture them,
    // because it must convert to a function pointer, so they are applied in the loop further down.
    const Mode approvalOnly{false, true, false};
    const Mode migrationOnly{false, false, true};
    const QString locked =
        "macOS 27 changed the way charging is controlled, and Tovrin can’t hold a limit on it yet. "
        "We’re working on it, and it will arrive as an update.";
    // Rows for tuning pass the Fixture settings after the facts: hysteresis, profiles enabled,
    // login on and a login error.
    std::vector<Fixture> fixtures{
        {"checking", at(Stage::checking)},
        {"welcome", at(Stage::welcome, [](auto& f) { f.step = Step::welcome(true, true); })},
        {"welcome-native", at(Stage::welcome, [](auto& f) { f.usesNative = true; })},
        {"probe-failed", at(Stage::probeFailed,
                            [](auto& f) {
                                f.step =
                                    Step::failed(Stage::probeFailed,
                                                 "The charge service gave an answer Tovrin couldn’t read.");
                            })},
        {"unsupported-hardware",
         at(Stage::unsupported,
            [](auto& f) {
                f.step = Step::unsupportedFor(app::probe::Unsupported::unknownHardware);
                f.unsupportedMessage =
                    "Tovrin couldn’t find a way to control charging on this Mac. It needs an Apple "
                    "Silicon Mac, an M1 or newer.";
            })},
        {"service-install", at(Stage::service)},
        {"service-install-error",
         at(Stage::service,
            [](auto& f) {
                f.serviceError =
                    "macOS wouldn’t let Tovrin install its helper. Tovrin has to be in your Applications "
                    "folder — and if you’ve just replaced it with a new version, quit Tovrin, reopen it, "
                    "and try once more.";
            })},
        {"service-terminal", at(Stage::service, [](auto& f) { f.manualInstall = true; })},
        {"service-terminal-copied", at(Stage::service, [](auto& f) { f.manualInstall = f.copied = true; })},
        {"service-ready", at(Stage::service, [](auto& f) { f.helperReady = true; })},
        {"service-review", at(Stage::service, [](auto& f) { f.helperReady = f.mode.review = true; })},
        {"service-replace", at(Stage::service, [](auto& f) { f.needsMigration = true; })},
        {"service-replacing", at(Stage::service, [](auto& f) { f.needsMigration = f.migrating = true; })},
        {"service-replace-fallback",
         at(Stage::service,
            [](auto& f) {
                f.needsMigration = f.migrationFallback = true;
                f.serviceError =
                    "macOS didn’t let Tovrin replace the service by itself. The line below does the same "
                    "thing in the Terminal.";
            })},
        {"awaiting-approval", at(Stage::awaitingApproval)},
        {"install-failed",
         at(Stage::installFailed,
            [](auto& f) {
                f.step = Step::failed(
                    Stage::installFailed,
                    "The operation couldn’t be completed. <b>(SMAppServiceErrorDomain error 1.)</b>");
            })},
        {"install-failed-terminal", at(Stage::installFailed,
                                       [](auto& f) {
                                           f.step = Step::failed(Stage::installFailed,
                                                                 "The operation couldn’t be completed.");
                                           f.manualInstall = true;
                                       })},
        {"hand-over", at(Stage::handOver)},
        {"hand-over-opened", at(Stage::handOver, [](auto& f) { f.batteryOpened = true; })},
        {"tuning", at(Stage::tuning), 20, true, true},
        {"tuning-native", at(Stage::tuning, [](auto& f) { f.usesNative = true; }), 5, true, false},
        {"tuning-unreachable", at(Stage::tuning), 20, false, false,
         "Operation not permitted: the autostart folder cannot be written."},
        {"done", at(Stage::done)},
        {"done-locked", at(Stage::done, [](auto& f) { f.systemLocked = true, f.macOSMajor = 27; })},
        {"approval-prompt", at(Stage::awaitingApproval)},
        {"approval-prompt-done", at(Stage::done)},
        {"migration-prompt", at(Stage::service, [](auto& f) { f.needsMigration = true; })},
    };
    // Patches go by name. The prefix test catches both "approval-prompt" and
    // "approval-prompt-done", and only "done-locked" gets the locked message.
    for (auto& fixture : fixtures) {
        const QString name = QString::fromLatin1(fixture.name);
        if (name.startsWith("approval-prompt")) fixture.facts.mode = approvalOnly;
        if (name.startsWith("migration-prompt")) fixture.facts.mode = migrationOnly;
        if (name == "done-locked") fixture.facts.unsupportedMessage = locked;
    }
    std::vector<std::pair<QString, QVariantMap>> scenes;
    // Conversion happens only after every patch, so each map reflects the final facts, in the
    // order of the list.
    for (const auto& fixture : fixtures)
        scenes.emplace_back(QString::fromLatin1(fixture.name), words(fixture));
    return scenes;
}
