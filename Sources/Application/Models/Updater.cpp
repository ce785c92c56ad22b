#include "Models/Updater.hpp"

#include <QCoreApplication>
#include <QDateTime>

namespace app {

Updater::Updater(FeedOptions options, QObject* parent)
    : QObject(parent), controller_(std::move(options), *this, this) {
    facts_.automatic = controller_.automaticallyChecksForUpdates();
    facts_.lastCheck = controller_.lastUpdateCheckDate();
}

Updater& Updater::shared() {
    // Owned by the application object, so it goes before Qt does.
    static Updater* const instance = new Updater(FeedOptions::fromBundle(), QCoreApplication::instance());
    return *instance;
}

void Updater::setChecking(bool on) {
    auto next = facts_;
    next.checking = on;
    publish(next);
}

void Updater::setAutomatic(bool on) {
    controller_.setAutomaticallyChecksForUpdates(on);
    auto next = facts_;
    next.automatic = on;
    publish(next);
}

QVariant Updater::availableValue() const {
    return facts_.available ? QVariant(*facts_.available) : QVariant();
}

QVariant Updater::lastCheckValue() const {
    if (!facts_.lastCheck) return {};
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(secondsSince1970(*facts_.lastCheck) * 1000));
}

void Updater::checkInBackground() {
    if (facts_.automatic) controller_.checkForUpdatesInBackground();
}

void Updater::checkNow() {
    setChecking(true);
    controller_.checkForUpdates();
}

void Updater::updaterFoundUpdate(const UpdateItem& item) {
    publish(foundUpdate(facts_, item));
}

void Updater::updaterFoundNoUpdate() {
    publish(foundNoUpdate(facts_));
}

void Updater::updaterFinishedCycle(std::optional<int> error) {
    publish(cycleFinished(facts_, controller_.lastUpdateCheckDate(), error));
}

void Updater::publish(const UpdateFacts& next) {
    if (next == facts_) return;
    facts_ = next;
    emit factsChanged();
}

} // namespace app
