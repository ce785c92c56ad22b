#pragma once

#include "Logic/Battery/BatterySnapshot.hpp"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariant>
#include <memory>

namespace platform::power {
class PowerSourceWatch;
}

namespace app {

// The application's own battery reading: refreshed every 15 s and at every
// power-source change, published whole at every reading. `pluggedIn` is the
// in-process "tovrinDidPlugIn": the adapter went from unplugged to plugged
// between two real readings.
class BatteryMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(int percentage READ percentage NOTIFY snapshotChanged)
    Q_PROPERTY(bool isCharging READ isCharging NOTIFY snapshotChanged)
    Q_PROPERTY(bool isPluggedIn READ isPluggedIn NOTIFY snapshotChanged)
    Q_PROPERTY(QVariant cycleCount READ cycleCount NOTIFY snapshotChanged)
    Q_PROPERTY(QVariant healthPercent READ healthPercent NOTIFY snapshotChanged)
    Q_PROPERTY(QVariant temperatureCelsius READ temperatureCelsius NOTIFY snapshotChanged)
    Q_PROPERTY(QVariant powerWatts READ powerWatts NOTIFY snapshotChanged)
    Q_PROPERTY(QVariant adapterWatts READ adapterWatts NOTIFY snapshotChanged)

  public:
    explicit BatteryMonitor(QObject* parent = nullptr);
    ~BatteryMonitor() override;

    const BatterySnapshot& snapshot() const { return snapshot_; }
    int percentage() const { return snapshot_.percentage; }
    bool isCharging() const { return snapshot_.isCharging; }
    bool isPluggedIn() const { return snapshot_.isPluggedIn; }
    QVariant cycleCount() const;
    QVariant healthPercent() const;
    QVariant temperatureCelsius() const;
    QVariant powerWatts() const;
    QVariant adapterWatts() const;

    Q_INVOKABLE void refresh();

    // The refresh period in the Mac's seconds.
    static constexpr double refreshPeriod = 15.0;

  signals:
    void snapshotChanged();
    // Fired after every reading, changed or not.
    void refreshed();
    void pluggedIn();

  private:
    void watchPowerSources();

    BatterySnapshot snapshot_;
    bool pluggedKnown_ = false;
    QTimer timer_;
    std::unique_ptr<platform::power::PowerSourceWatch> watch_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace app
