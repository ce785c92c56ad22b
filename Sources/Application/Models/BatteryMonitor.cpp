/*
 * Keeps the application's battery snapshot current. Each `refresh` reads the power sources and the
 * smart-battery registry, merges them with the previous snapshot through `nextSnapshot`, and
 * signals a change, every reading, and a move from unplugged to plugged. Refreshes come from the
 * timer started in the constructor and, when a power-source watch can be made, from its descriptor
 * becoming readable.
 */
#include "Models/BatteryMonitor.hpp"

#include "Models/MacTime.hpp"
#include "Models/OptionalVariant.hpp"
#include "Platform/PowerSources.hpp"
#include "Platform/SystemPower.hpp"
#include "Shared/Battery/SmartBattery.hpp"

namespace app {

BatteryMonitor::BatteryMonitor(QObject* parent) : QObject(parent) {
    // The first reading happens before the timer starts, so the properties hold data from
    // construction on.
    refresh();
    connect(&timer_, &QTimer::timeout, this, &BatteryMonitor::refresh);
    timer_.start(timerInterval(refreshPeriod));
    watchPowerSources();
}

BatteryMonitor::~BatteryMonitor() = default;

void BatteryMonitor::refresh() {
    std::optional<BatterySnapshot> sources;
    if (const auto descriptions = platform::power::sourceDescriptions())
        sources = fromPowerSources(*descriptions);
    std::optional<BatteryFigures> figures;
    if (const auto properties = SmartBattery::properties()) figures = fromRegistry(*properties);

    // Captured before the snapshot is replaced, because the plug transition compares against it.
    const bool wasPlugged = snapshot_.isPluggedIn;
    const auto next = nextSnapshot(snapshot_, sources, figures);
    const bool changed = next != snapshot_;
    snapshot_ = next;
    if (changed) emit snapshotChanged();
    emit refreshed();
    // Only a real reading tells the adapter's state; one carried over from a
    // failed reading is no evidence of a change.
    if (!sources) return;
    if (app::pluggedIn(pluggedKnown_, wasPlugged, snapshot_.isPluggedIn)) emit pluggedIn();
    // Set only after a real reading, so a failed source reading never counts as the first known
    // state.
    pluggedKnown_ = true;
}

void BatteryMonitor::watchPowerSources() {
    auto watch = platform::power::PowerSourceWatch::create();
    if (!watch) return; // the timer alone refreshes
    watch_ = std::make_unique<platform::power::PowerSourceWatch>(std::move(*watch));
    notifier_ = std::make_unique<QSocketNotifier>(watch_->fd(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        const bool changed = watch_->changed();
        // Once the watch reports closed, the notifier is disabled and only the timer refreshes.
        if (watch_->closed()) notifier_->setEnabled(false);
        if (changed) refresh();
    });
}

QVariant BatteryMonitor::cycleCount() const {
    return variant(snapshot_.figures.cycleCount);
}
QVariant BatteryMonitor::healthPercent() const {
    return variant(snapshot_.figures.healthPercent);
}
QVariant BatteryMonitor::temperatureCelsius() const {
    return variant(snapshot_.figures.temperatureCelsius);
}
QVariant BatteryMonitor::powerWatts() const {
    return variant(snapshot_.figures.powerWatts);
}
QVariant BatteryMonitor::adapterWatts() const {
    return variant(snapshot_.figures.adapterWatts);
}

} // namespace app
