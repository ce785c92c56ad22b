#pragma once

#include "App/Arrival/ArrivalDoor.hpp"
#include "Logic/Arrival/ArrivalCooldown.hpp"
#include "Logic/Arrival/NotchGeometry.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace app {
class BatteryMonitor;
class ChargeSettings;
} // namespace app

// When the charger goes in, a small click-through panel shows the charge for
// 2.2 s at the top of the menu-bar screen; at most one every 10 s. Where it
// goes, the panel itself and the clock come from outside, so that the rules
// can be driven without a display and without waiting.
class ChargeArrivalController : public QObject, public ArrivalDoor {
    Q_OBJECT
  public:
    // The panel's place now, in Qt's coordinates; nothing without a screen.
    using Placement = std::function<std::optional<app::NotchGeometry>()>;
    // Shows a panel; destroying the object closes it.
    using OpenPanel = std::function<std::unique_ptr<QObject>(const app::NotchGeometry&,
                                                             const std::optional<QString>& label)>;
    struct Clock {
        std::function<app::arrival::Clock::time_point()> now;
        // Runs `task` once after `delay`, unless `context` has gone.
        std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> task)>
            after;
        static Clock steady();
    };

    ChargeArrivalController(const app::BatteryMonitor* battery, const app::ChargeSettings* settings,
                            Placement placement, OpenPanel openPanel, Clock clock = Clock::steady());
    ~ChargeArrivalController() override;

    // Starts watching for the charger; once a process.
    void activate() override;
    // Plays the panel now, whatever the cooldown and a panel on screen say.
    void preview() override;
    // Shows the panel if the rules allow.
    void flash();

    bool showing() const { return showing_; }
    std::optional<app::arrival::Clock::time_point> lastShown() const { return lastShown_; }
    const QObject* window() const { return window_.get(); }

  private:
    std::optional<QString> arrivalLabel() const;

    QPointer<const app::BatteryMonitor> battery_;
    QPointer<const app::ChargeSettings> settings_;
    Placement placement_;
    OpenPanel openPanel_;
    Clock clock_;
    std::unique_ptr<QObject> window_;
    unsigned long long shown_ = 0; // panels opened so far: tells a removal whose panel is up
    bool showing_ = false;
    std::optional<app::arrival::Clock::time_point> lastShown_;
};
