// What the pages do to the charge service: install, reinstall, replace a
// hand-installed one, remove it, remove everything.
#include "Models/ChargeSettings.hpp"
#include "Models/Later.hpp"
#include "Shared/Battery/SystemLock.hpp"
#include "Shared/XPC/ServiceClient.hpp"

#include <QtConcurrent/QtConcurrentRun>

namespace app {
namespace {

constexpr double promptDelay = 0.15;   // s: the page shows the flow has started before the prompt covers it
constexpr double reinstallPause = 0.7; // s: launchd lets the old service go before the new one is registered

} // namespace

void ChargeSettings::installService() {
    beginServiceStep();
    service_->install();
    syncService();
}

QFuture<void> ChargeSettings::reinstallService() {
    beginServiceStep();
    if (serviceOutdated()) return service_->refreshService().then(this, [this] { syncService(); });
    // Registering a registered service again changes nothing; one that stopped
    // answering would not hear a request to restart either. Its registration
    // replaced, launchd ends the old process and starts the service anew.
    if (serviceState() == ServiceState::stale)
        return service_->reregister().then(this, [this] { syncService(); });
    installService();
    return QtFuture::makeReadyFuture();
}

void ChargeSettings::setMigrating(bool on) {
    if (migrating_ == on) return;
    migrating_ = on;
    emit migratingChanged();
}

QFuture<void> ChargeSettings::migrateLegacyService() {
    if (!serviceNeedsMigration_ || migrating_) return QtFuture::makeReadyFuture();
    beginServiceStep();
    setMigrating(true);
    return after(this, promptDelay)
        .then(this, [this] { return service_->removeLegacy(); })
        .unwrap()
        .then(this,
              [this](ChargeService::Removal removal) {
                  syncService();
                  if (removal == ChargeService::Removal::removed)
                      return after(this, reinstallPause).then(this, [this] { installService(); });
                  if (removal == ChargeService::Removal::failed && !migrationFallback_) {
                      migrationFallback_ = true;
                      emit migrationFallbackChanged();
                  }
                  return QtFuture::makeReadyFuture();
              })
        .unwrap()
        .then(this, [this] { setMigrating(false); });
}

QFuture<void> ChargeSettings::removeService() {
    beginServiceStep();
    auto unregister = [this] {
        service_->remove();
        syncService();
    };
    if (!SystemLock::usesNative()) {
        unregister();
        return QtFuture::makeReadyFuture();
    }
    // Whatever the release answers (or after its 3 s), the removal goes on.
    return QtConcurrent::run([] { (void)ServiceClient::releaseCharge(); }).then(this, unregister);
}

QFuture<void> ChargeSettings::removeEverything() {
    beginServiceStep();
    return QtConcurrent::run([] { return ServiceClient::purgeAllData(); })
        .then(this, [this](const std::optional<std::string>& purge) {
            service_->remove();
            // The removal's own failure says more than the purge's.
            if (!service_->lastError()) purgeError_ = purge;
            syncService();
        });
}

} // namespace app
