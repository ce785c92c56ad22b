#include "Models/ChargeService.hpp"

#include "Models/AppBundle.hpp"
#include "Platform/SysRoot.hpp"

#include <QCoreApplication>
#include <filesystem>

namespace app {
namespace {

constexpr const char* daemonPlist = "com.tovrin.daemon.plist";
constexpr const char* legacyDefinition = "/Library/LaunchDaemons/com.tovrin.daemon.plist";

} // namespace

std::string ChargeService::text(const char* english) {
    return tr(english).toStdString();
}

ChargeService::ChargeService(QObject* parent) : QObject(parent), daemon_(bundle::path(), daemonPlist) {
    refresh();
}

QString ChargeService::lastErrorText() const {
    return lastError_ ? QString::fromStdString(*lastError_) : QString();
}

void ChargeService::setLastError(std::optional<std::string> text) {
    if (lastError_ == text) return;
    lastError_ = std::move(text);
    emit lastErrorChanged();
}

void ChargeService::refresh() {
    const auto now = daemon_.status();
    if (now == Status::enabled || now == Status::requiresApproval) setLastError(std::nullopt);
    if (now == status_) return;
    status_ = now;
    emit statusChanged();
}

bool ChargeService::legacyDefinitionExists() {
    std::error_code error;
    return std::filesystem::exists(
        std::filesystem::symlink_status(platform::systemPath(legacyDefinition), error));
}

std::optional<std::string> ChargeService::manualInstaller() {
    return bundle::resource("install-service.sh");
}
std::optional<std::string> ChargeService::manualUninstaller() {
    return bundle::resource("uninstall-service.sh");
}

bool ChargeService::installed() const {
    return status_ == Status::enabled || legacyDefinitionExists();
}

bool ChargeService::needsMigration() const {
    return legacyDefinitionExists() && !manualInstaller();
}

std::string ChargeService::explain(const platform::sm::Error& error) {
    if (error.code == 2)
        return text(QT_TR_NOOP("Part of Tovrin is missing. Download it again and try once more."));
    if (error.code == 1)
        return text(QT_TR_NOOP(
            "macOS wouldn\u2019t let Tovrin install its helper. Tovrin has to be in your Applications folder "
            "\u2014 and if you\u2019ve just replaced it with a new version, quit Tovrin, reopen it, and try "
            "once more."));
    return error.description;
}

void ChargeService::install() {
    if (needsMigration()) {
        setLastError(text(QT_TR_NOOP(
            "An earlier version of the charge service was installed by hand and is still running. It "
            "has to be removed before Tovrin can install its own.")));
        return;
    }
    const auto error = daemon_.registerService();
    setLastError(error ? std::optional(explain(*error)) : std::nullopt);
    refresh();
}

void ChargeService::remove() {
    const auto error = daemon_.unregisterService();
    setLastError(error ? std::optional(explain(*error)) : std::nullopt);
    refresh();
}

} // namespace app
