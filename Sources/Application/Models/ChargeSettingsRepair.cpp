// What the pages do to the charge service: install, reinstall, replace a
// hand-installed one, remove it, remove everything.
#include "Models/ChargeSettings.hpp"
#include "Shared/Battery/SystemLock.hpp"
#include "Shared/XPC/ServiceClient.hpp"

#include <QtConcurrent/QtConcurrentRun>

namespace app {

void ChargeSettings::installService() {
    service_->install();
    syncService();
}

QFuture<void> ChargeSettings::removeService() {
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

} // namespace app
