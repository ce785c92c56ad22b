#include "App/Arrival/ChargeArrivalController.hpp"

#include "Logic/Arrival/ArrivalLabel.hpp"
#include "Logic/Calibration/CalibrationStatus.hpp"
#include "Logic/Panel/PanelStatus.hpp"
#include "Models/BatteryMonitor.hpp"
#include "Models/ChargeSettings.hpp"
#include "Shared/Battery/SystemLock.hpp"

#include <QTimer>

ChargeArrivalController::Clock ChargeArrivalController::Clock::steady() {
    return {[] { return app::arrival::Clock::now(); },
            [](std::chrono::milliseconds delay, QObject* context, std::function<void()> task) {
                QTimer::singleShot(delay, context, std::move(task));
            }};
}

ChargeArrivalController::ChargeArrivalController(const app::BatteryMonitor* battery,
                                                 const app::ChargeSettings* settings, Placement placement,
                                                 OpenPanel openPanel, Clock clock)
    : battery_(battery), settings_(settings), placement_(std::move(placement)),
      openPanel_(std::move(openPanel)), clock_(std::move(clock)) {}

ChargeArrivalController::~ChargeArrivalController() = default;

void ChargeArrivalController::activate() {
    if (!battery_) return;
    // Queued: the panel is built after the reading that noticed the plug-in
    // has finished publishing.
    connect(battery_.data(), &app::BatteryMonitor::pluggedIn, this, &ChargeArrivalController::flash,
            Qt::QueuedConnection);
}

void ChargeArrivalController::preview() {
    lastShown_.reset();
    showing_ = false;
    flash();
}

void ChargeArrivalController::flash() {
    const auto now = clock_.now();
    if (!app::arrival::mayFlash(showing_, lastShown_, now)) return;
    // No screen (a closed lid): nothing shown, and no cooldown either.
    const auto placement = placement_();
    if (!placement) return;
    showing_ = true;
    lastShown_ = now;
    // The preview may come while a panel is still up: it goes first, or it
    // would stay on screen for good.
    window_.reset();
    window_ = openPanel_(*placement, arrivalLabel());
    const auto panel = ++shown_;
    clock_.after(std::chrono::duration_cast<std::chrono::milliseconds>(app::arrival::onScreen), this,
                 [this, panel] {
                     // A later panel has its own removal.
                     if (panel != shown_) return;
                     window_.reset();
                     showing_ = false;
                 });
}

std::optional<QString> ChargeArrivalController::arrivalLabel() const {
    if (!battery_) return std::nullopt;
    std::optional<app::ArrivalTarget> target;
    if (settings_) {
        const app::CalibrationStatus cal(settings_->calObject());
        target = app::ArrivalTarget{settings_->enabled(), SystemLock::active(),
                                    app::PanelStatus::target(cal.phase, cal.drainTarget,
                                                             settings_->statusTopUp(), settings_->limit())};
    }
    return app::arrivalLabel(battery_->percentage(), target);
}
