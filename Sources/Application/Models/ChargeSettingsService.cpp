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
    if (serviceError_ != service_->lastError()) {
        serviceError_ = service_->lastError();
        emit serviceErrorChanged();
    }
    derivedMayHaveChanged();

    // Settings that could not reach a service that was not there go out now.
    if (justInstalled && (settingsAwaitingService_ || writeError_)) {
        settingsAwaitingService_ = false;
        save(nlohmann::json::object());
    }
}

} // namespace app
