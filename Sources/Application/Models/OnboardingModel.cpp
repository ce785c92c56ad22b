/*
 * Drives one onboarding window. The onboarding step functions decide each move, and this object
 * feeds them Facts read from ChargeSettings, runs side effects through the injected Effects, and
 * emits changed when the state or anything a screen reads changes. Actions go through moveTo,
 * which emits only on a real change, and the moving ones then call syncPolling. syncPolling starts
 * or stops the 1 s poll and the settings' live mode to match whether the current stage polls. Two
 * future watchers bring the hardware probe and the legacy-service migration back to the main
 * thread.
 */
#include "Models/OnboardingModel.hpp"

#include "Logic/Onboarding/Profiles.hpp"
#include "Logic/Onboarding/ScreenMaps.hpp"
#include "Logic/Onboarding/Screens.hpp"
#include "Models/ChargeService.hpp"
#include "Models/ChargeSettings.hpp"

#include <QCoreApplication>

namespace app {

using namespace onboarding;

const char* OnboardingModel::batterySettingsUrl =
    "x-apple.systempreferences:com.apple.Battery-Settings.extension";
const char* OnboardingModel::terminalApplication = "/System/Applications/Utilities/Terminal.app";

OnboardingModel::OnboardingModel(ChargeSettings& settings, Mode mode, Lock lock, Effects effects,
                                 QObject* parent)
    : QObject(parent), settings_(settings), mode_(mode), lock_(lock), effects_(std::move(effects)),
      state_(start(mode)) {
    // Both commands are computed once; an absent migration command becomes an empty string, which
    // copyCommand treats as nothing to copy.
    installCommand_ = QString::fromStdString(onboarding::installCommand(ChargeService::manualInstaller()));
    migrationCommand_ = QString::fromStdString(ChargeService::migrationCommand().value_or(std::string()));
    poll_.setInterval(pollPeriod);
    // Qt may shift each coarse tick by a few percent, which a poll that only looks for changes
    // tolerates.
    poll_.setTimerType(Qt::CoarseTimer);
    connect(&poll_, &QTimer::timeout, this, &OnboardingModel::tick);
    // The probe's result moves the state through checked on this thread; an unchanged state emits
    // nothing.
    connect(&probing_, &QFutureWatcher<probe::Result>::finished, this,
            [this] { moveTo(checked(state_, probing_.result())); });
    connect(&migration_, &QFutureWatcher<void>::finished, this, [this] {
        // Still to replace (cancelled, or the Terminal line is offered now): the step stays.
        if (const auto moved = migrated(state_, facts(), mode_)) {
            moveTo(*moved);
            syncPolling();
        }
    });
    // What the screens read of the settings model.
    for (auto signal :
         {&ChargeSettings::daemonInstalledChanged, &ChargeSettings::serviceNeedsMigrationChanged,
          &ChargeSettings::serviceErrorChanged, &ChargeSettings::migratingChanged,
          &ChargeSettings::migrationFallbackChanged, &ChargeSettings::limitChanged,
          &ChargeSettings::hysteresisChanged, &ChargeSettings::canReachServiceChanged})
        connect(&settings_, signal, this, &OnboardingModel::changed);
    // The login item's failure text is what loginHelp shows.
    connect(&loginItem_, &LoginItem::errorChanged, this, &OnboardingModel::changed);
}

OnboardingModel::~OnboardingModel() {
    // Ends the settings' live mode if the window goes while polling, so the begin/end calls stay
    // paired.
    stopPolling();
}

Facts OnboardingModel::facts() const {
    // A fresh snapshot on every call, so the step rules never see values older than the settings
    // model's.
    Facts facts;
    facts.daemonInstalled = settings_.daemonInstalled();
    facts.needsMigration = settings_.serviceNeedsMigration();
    if (settings_.serviceError()) facts.serviceError = QString::fromStdString(*settings_.serviceError());
    facts.usesNative = lock_.usesNative;
    return facts;
}

void OnboardingModel::moveTo(const State& state) {
    // Equal states emit nothing, so polls that find no change don't redraw the screen.
    if (state == state_) return;
    state_ = state;
    emit changed();
}

QString OnboardingModel::stageName() const {
    // Indexed by the Stage value, so this list must follow the Stage enumerators' order.
    static const char* names[] = {"checking", "welcome", "service", "awaitingApproval", "installFailed",
                                  "handOver", "tuning",  "done",    "unsupported",      "probeFailed"};
    return QString::fromLatin1(names[static_cast<int>(state_.step.stage)]);
}

namespace {

ScreenFacts screenFacts(const State& state, Mode mode, const OnboardingModel::Lock& lock, const Facts& facts,
                        const ChargeSettings& settings) {
    // What screen and buttons both need; each caller adds the command strings and the copied and
    // opened marks itself.
    ScreenFacts f;
    f.step = state.step;
    f.mode = mode;
    f.usesNative = lock.usesNative;
    f.systemLocked = lock.active;
    f.macOSMajor = lock.macOSMajor;
    f.helperReady = facts.helperReady();
    f.needsMigration = facts.needsMigration;
    f.migrationFallback = settings.migrationFallback();
    f.migrating = settings.migrating();
    f.serviceError = facts.serviceError;
    f.manualInstall = ChargeService::manualInstaller().has_value();
    f.limit = settings.limit();
    f.restingFloor = restingFloor(settings.limit(), settings.hysteresis(), lock.usesNative);
    return f;
}

} // namespace

QVariantMap OnboardingModel::screen() const {
    auto f = screenFacts(state_, mode_, lock_, facts(), settings_);
    f.installCommand = installCommand_;
    f.migrationCommand = migrationCommand_;
    f.copied = copied_;
    f.batteryOpened = batteryOpened_;
    if (effects_.daemonSize) f.daemonSize = effects_.daemonSize();
    // The unsupported stage shows its own probe reason, while done on a system-locked Mac shows
    // the systemLocked reason.
    const bool showsReason =
        state_.step.stage == Stage::unsupported || (state_.step.stage == Stage::done && lock_.active);
    if (showsReason && effects_.reason)
        f.unsupportedMessage = effects_.reason(
            state_.step.stage == Stage::done ? probe::Unsupported::systemLocked : state_.step.reason);
    const auto shown = onboarding::screen(f);
    auto map = toMap(shown);
    map.insert(QStringLiteral("words"), stepWords(shown, railName()));
    return map;
}

QVariantList OnboardingModel::buttons() const {
    auto f = screenFacts(state_, mode_, lock_, facts(), settings_);
    f.installCommand = installCommand_;
    f.migrationCommand = migrationCommand_;
    f.copied = copied_;
    f.batteryOpened = batteryOpened_;
    return toList(onboarding::buttons(f));
}

bool OnboardingModel::canGoBack() const {
    return onboarding::canGoBack(state_.step.stage, mode_);
}

QVariant OnboardingModel::progressValue() const {
    const auto index = progress(state_.step.stage, mode_, lock_.usesNative);
    // An empty QVariant when progress returns nothing for this stage.
    return index ? QVariant(*index) : QVariant();
}

QVariant OnboardingModel::railFractionValue() const {
    const auto fraction = railFraction(state_.step.stage, mode_, lock_.usesNative);
    return fraction ? QVariant(*fraction) : QVariant();
}

int OnboardingModel::stepCount() const {
    return onboarding::stepCount(lock_.usesNative);
}

QString OnboardingModel::railName() const {
    const auto index = progress(state_.step.stage, mode_, lock_.usesNative);
    return index ? onboarding::railName(*index, stepCount()) : QString();
}

QVariantList OnboardingModel::profiles() const {
    return profileCards(settings_.limit(), settings_.hysteresis(), lock_.usesNative);
}

bool OnboardingModel::profilesEnabled() const {
    // Presets need a reachable service and a Mac whose charging control isn't locked.
    return settings_.canReachService() && !lock_.active;
}

QString OnboardingModel::loginHelp() const {
    if (loginItem_.error()) return QString::fromStdString(*loginItem_.error());
    return QCoreApplication::translate("Onboarding",
                                       "No Dock icon, no window \u2014 just the flame in the menu bar.");
}

void OnboardingModel::check() {
    // Ignored outside checking, while a probe still runs, or without a probe effect, so a second
    // call never starts a second probe.
    if (state_.step.stage != Stage::checking || probing_.isRunning() || !effects_.probe) return;
    probing_.setFuture(effects_.probe());
}

void OnboardingModel::next() {
    const auto moved = onboarding::next(state_, facts(), mode_);
    // The seen effect runs only when the step rules mark this move with seen.
    if (moved.seen && effects_.seen) effects_.seen();
    moveTo(moved.state);
    syncPolling();
}

void OnboardingModel::back() {
    moveTo(onboarding::back(state_, facts(), mode_));
    syncPolling();
}

void OnboardingModel::install() {
    settings_.installService(); // registers, then reads the registration back
    // installed reads the facts after the registration call, so the move reflects what the system
    // now holds.
    moveTo(installed(state_, facts()));
    syncPolling();
}

void OnboardingModel::migrate() {
    // A second press while a migration runs is ignored; the watcher's finished handler decides the
    // move.
    if (migration_.isRunning()) return;
    migration_.setFuture(settings_.migrateLegacyService());
}

void OnboardingModel::copyCommand() {
    // The migration line takes precedence while the service needs migrating; otherwise the install
    // line is copied.
    const QString line = settings_.serviceNeedsMigration() ? migrationCommand_ : installCommand_;
    if (line.isEmpty()) return; // nothing to copy: the clipboard stays as it was
    if (effects_.copy) effects_.copy(line);
    // copied_ never resets, so changed is emitted only on the first copy.
    if (!copied_) {
        copied_ = true;
        emit changed();
    }
}

void OnboardingModel::openBatterySettings() {
    if (effects_.open) effects_.open(QString::fromLatin1(batterySettingsUrl));
    if (!batteryOpened_) {
        batteryOpened_ = true;
        emit changed();
    }
}

void OnboardingModel::openTerminal() {
    if (effects_.open) effects_.open(QString::fromLatin1(terminalApplication));
}

void OnboardingModel::openLoginItems() {
    ChargeService::openLoginItems();
}

void OnboardingModel::apply(int profileId) {
    // An unknown id changes nothing. Discharge is written only where the settings support it, and
    // save follows all the writes.
    for (const auto& profile : onboarding::profiles()) {
        if (profile.id != profileId) continue;
        settings_.setLimit(profile.limit);
        settings_.setHysteresis(profile.band);
        if (settings_.dischargeSupported()) settings_.setDischarge(profile.discharge);
        settings_.save();
        return;
    }
}

void OnboardingModel::act(const QString& action) {
    // Any other action string is ignored.
    if (action == QLatin1String("next"))
        next();
    else if (action == QLatin1String("back"))
        back();
    else if (action == QLatin1String("install"))
        install();
    else if (action == QLatin1String("migrate"))
        migrate();
    else if (action == QLatin1String("copy"))
        copyCommand();
    else if (action == QLatin1String("terminal"))
        openTerminal();
    else if (action == QLatin1String("battery"))
        openBatterySettings();
    else if (action == QLatin1String("loginItems"))
        openLoginItems();
    else if (action == QLatin1String("close"))
        emit closeRequested();
}

void OnboardingModel::syncPolling() {
    // A stage that doesn't poll ends both the timer and live mode.
    if (!polls(state_.step.stage)) {
        if (poll_.isActive() || live_) stopPolling();
        return;
    }
    // Already polling, so repeated calls never restart the timer or begin live mode twice.
    if (poll_.isActive()) return;
    // Live mode begins once per polling spell, with an immediate status refresh so the facts are
    // fresh before the first tick.
    if (!live_) {
        live_ = true;
        settings_.beginLive();
        settings_.refreshStatus();
    }
    poll_.start();
}

void OnboardingModel::stopPolling() {
    if (live_) {
        live_ = false;
        settings_.endLive();
    }
    poll_.stop();
}

void OnboardingModel::tick() {
    settings_.refreshStatus(); // as a live watcher this reads the registration first
    loginItem_.refresh();
    // polled decides whether the fresh facts move the stage; a move may end polling through
    // syncPolling.
    if (const auto moved = polled(state_, facts(), mode_)) {
        moveTo(*moved);
        syncPolling();
    }
}

} // namespace app
