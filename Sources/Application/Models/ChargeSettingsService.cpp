// The model's view of the charge service as a registered component, and the
// flows that repair it.
#include "Models/AppBundle.hpp"
#include "Models/ChargeSettings.hpp"

namespace app {

void ChargeSettings::syncService() {
    service_->refresh();
    const bool justInstalled = !daemonInstalled_ && service_->installed();

    auto assign = [this](bool& field, bool value, void (ChargeSettings::*signal)()) {
        if (field == value) return;
        field = value;
        emit(this->*signal)();
    };
    assign(daemonInstalled_, service_->installed(), &ChargeSettings::daemonInstalledChanged);
    assign(serviceNeedsApproval_, service_->status() == ChargeService::Status::requiresApproval,
           &ChargeSettings::serviceNeedsApprovalChanged);
    assign(serviceNeedsMigration_, service_->needsMigration(), &ChargeSettings::serviceNeedsMigrationChanged);
    setServiceError(service_->lastError() ? service_->lastError() : purgeError_);
    derivedMayHaveChanged();

    // Settings that could not reach a service that was not there go out now.
    if (justInstalled && (settingsAwaitingService_ || writeError_)) {
        settingsAwaitingService_ = false;
        save(nlohmann::json::object());
    }

    // One automatic repair per run each; the next sync shows how it went.
    switch (autoRepair(facts(), triedRepoint_, triedServiceRefresh_)) {
    case AutoRepair::repoint:
        triedRepoint_ = true;
        service_->repoint().then(this, [this] { syncService(); });
        break;
    case AutoRepair::restart:
        triedServiceRefresh_ = true;
        service_->refreshService();
        break;
    case AutoRepair::none:
        break;
    }
}

void ChargeSettings::beginServiceStep() {
    purgeError_.reset();
}

void ChargeSettings::setServiceError(std::optional<std::string> text) {
    if (serviceError_ == text) return;
    serviceError_ = std::move(text);
    emit serviceErrorChanged();
}

} // namespace app
