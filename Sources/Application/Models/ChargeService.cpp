/*
 * Wraps the bundle's launch-daemon registration in a QObject that QML can bind to. The system
 * status is cached in status_ and re-read by refresh, and each failure is turned into a user
 * sentence by explain and kept in lastError_. Install, remove and reregister call daemon_ and then
 * refresh. refreshService first asks the running service to restart and falls back to reregister.
 * removeLegacy runs the bundle's uninstaller as administrator on a pool thread and sorts the
 * outcome into a Removal.
 */
#include "Models/ChargeService.hpp"

#include "Logic/Service/MigrationCommand.hpp"
#include "Models/AppBundle.hpp"
#include "Models/Later.hpp"
#include "Platform/AdminPrompt.hpp"
#include "Platform/SysRoot.hpp"
#include "Platform/Workspace.hpp"
#include "Shared/XPC/ServiceClient.hpp"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <filesystem>

namespace app {
namespace {

// Paired with bundle::path() to build daemon_.
constexpr const char* daemonPlist = "com.tovrin.daemon.plist";
// Looked up through platform::systemPath rather than as a bare path.
constexpr const char* legacyDefinition = "/Library/LaunchDaemons/com.tovrin.daemon.plist";
constexpr const char* loginItemsPane = "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";
// Used by reregister as the wait before registering again.
constexpr double reregisterPause =
    0.7; // s between unregistering and registering: launchd lets the old job go

} // namespace

// Shared by explain for error code 2 and by removeLegacy when the uninstaller resource is absent.
std::string ChargeService::missingPart() {
    return text(QT_TR_NOOP("Part of Tovrin is missing. Download it again and try once more."));
}

// QT_TR_NOOP only marks the literal for extraction; tr translates it here, at run time.
std::string ChargeService::text(const char* english) {
    return tr(english).toStdString();
}

// Calling refresh at once replaces the notRegistered default with what the system reports.
ChargeService::ChargeService(QObject* parent) : QObject(parent), daemon_(bundle::path(), daemonPlist) {
    refresh();
}

QString ChargeService::lastErrorText() const {
    return lastError_ ? QString::fromStdString(*lastError_) : QString();
}

// An equal value returns early, so lastErrorChanged fires only on a real change; nullopt clears
// the error.
void ChargeService::setLastError(std::optional<std::string> text) {
    if (lastError_ == text) return;
    lastError_ = std::move(text);
    emit lastErrorChanged();
}

// Either state clears a stored error even when the status itself did not move; statusChanged fires
// only when it did.
void ChargeService::refresh() {
    const auto now = daemon_.status();
    if (now == Status::enabled || now == Status::requiresApproval) setLastError(std::nullopt);
    if (now == status_) return;
    status_ = now;
    emit statusChanged();
}

// With the error_code overload nothing throws. Any failure reads as absent, and a symlink counts
// by itself, not by its target.
bool ChargeService::legacyDefinitionExists() {
    std::error_code error;
    return std::filesystem::exists(
        std::filesystem::symlink_status(platform::systemPath(legacyDefinition), error));
}

// Each of these is none when the script is not in the bundle.
std::optional<std::string> ChargeService::manualInstaller() {
    return bundle::resource("install-service.sh");
}
std::optional<std::string> ChargeService::manualUninstaller() {
    return bundle::resource("uninstall-service.sh");
}

// True either when the system reports the job enabled or when a hand-installed definition is on
// disk.
bool ChargeService::installed() const {
    return status_ == Status::enabled || legacyDefinitionExists();
}

// Migration is needed only with a legacy file present and no manual installer in the bundle.
bool ChargeService::needsMigration() const {
    return legacyDefinitionExists() && !manualInstaller();
}

std::optional<std::string> ChargeService::migrationCommand() {
    const auto uninstaller = manualUninstaller();
    if (!uninstaller) return std::nullopt;
    return app::migrationCommand(*uninstaller);
}

QString ChargeService::migrationCommandText() const {
    const auto command = migrationCommand();
    return command ? QString::fromStdString(*command) : QString();
}

void ChargeService::openLoginItems() {
    platform::workspace::open(loginItemsPane);
}

// Code 2 becomes missingPart and code 1 the Applications-folder advice; any other code passes the
// system's description through unchanged.
std::string ChargeService::explain(const platform::sm::Error& error) {
    if (error.code == 2) return missingPart();
    if (error.code == 1)
        return text(QT_TR_NOOP(
            "macOS wouldn\u2019t let Tovrin install its helper. Tovrin has to be in your Applications folder "
            "\u2014 and if you\u2019ve just replaced it with a new version, quit Tovrin, reopen it, and try "
            "once more."));
    return error.description;
}

// A hand-installed service blocks registration: the error is set and nothing is registered or
// refreshed.
void ChargeService::install() {
    if (needsMigration()) {
        setLastError(text(QT_TR_NOOP(
            "An earlier version of the charge service was installed by hand and is still running. It "
            "has to be removed before Tovrin can install its own.")));
        return;
    }
    registerStep();
    refresh();
}

void ChargeService::registerStep() {
    const auto error = daemon_.registerService();
    // A successful registration clears any earlier error.
    setLastError(error ? std::optional(explain(*error)) : std::nullopt);
}

// If unregistering fails, the error is stored and nothing is registered. Otherwise registration
// waits 0.7 s and runs on this object's thread.
QFuture<void> ChargeService::reregister() {
    if (const auto error = daemon_.unregisterService()) {
        setLastError(explain(*error));
        refresh();
        return QtFuture::makeReadyFuture();
    }
    return after(this, reregisterPause).then(this, [this] {
        registerStep();
        refresh();
    });
}

QFuture<void> ChargeService::refreshService() {
    // The restart runs on a pool thread. then(this, …) brings the result back to this object's
    // thread, and unwrap flattens the nested future so callers also wait for a fallback
    // reregister.
    return QtConcurrent::run([] { return ServiceClient::restartService(); })
        .then(this,
              [this](const std::optional<std::string>& failure) {
                  // A service that agreed restarts itself from the current binary.
                  if (!failure) {
                      setLastError(std::nullopt);
                      refresh();
                      return QtFuture::makeReadyFuture();
                  }
                  // Any failure text falls back to unregistering and registering again.
                  return reregister();
              })
        .unwrap();
}

QFuture<void> ChargeService::repoint() {
    return reregister();
}

QFuture<ChargeService::Removal> ChargeService::removeLegacy() {
    const auto uninstaller = manualUninstaller();
    // With no uninstaller the flow fails at once and never shows a prompt.
    if (!uninstaller) {
        setLastError(missingPart());
        return QtFuture::makeReadyFuture(Removal::failed);
    }
    const std::string prompt =
        text(QT_TR_NOOP("Tovrin is replacing the charge service that was installed by hand."));
    const std::vector<std::string> argv{"/bin/bash", *uninstaller, "--keep-data"};
    // The prompt and argv are captured by value because the lambda runs on another thread.
    return QtConcurrent::run([prompt, argv] { return platform::admin::runAsAdministrator(prompt, argv); })
        .then(this, [this](const std::optional<platform::admin::Error>& error) {
            // Status is refreshed first, whatever the outcome. A cancel leaves lastError
            // untouched. Success needs both a clean run and the legacy file gone; a clean run that
            // leaves the file counts as failed.
            refresh();
            if (error && error->code == platform::admin::userCancelled) return Removal::cancelled;
            if (!error && !legacyDefinitionExists()) {
                setLastError(std::nullopt);
                return Removal::removed;
            }
            setLastError(
                text(QT_TR_NOOP("macOS didn\u2019t let Tovrin replace the service by itself. The line "
                                "below does the same thing in the Terminal.")));
            return Removal::failed;
        });
}

void ChargeService::remove() {
    // Same pattern as registerStep: an error is explained, success clears, and status is re-read.
    const auto error = daemon_.unregisterService();
    setLastError(error ? std::optional(explain(*error)) : std::nullopt);
    refresh();
}

} // namespace app
