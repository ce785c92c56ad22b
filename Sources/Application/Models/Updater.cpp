#include "Models/Updater.hpp"

#include "Logic/Service/Version.hpp"
#include "Models/UserDefaults.hpp"

#include <QCoreApplication>
#include <QDateTime>

namespace app {

namespace {

// What the last check found, kept with its date: a check is due only once a
// day, and until then the pages say what the last one found, not "Up to date".
const QString foundKey = QStringLiteral("updates/found");               // its display version
const QString foundVersionKey = QStringLiteral("updates/foundVersion"); // its version, compared
const QString criticalKey = QStringLiteral("updates/critical");         // it is critical

} // namespace

Updater::Updater(FeedOptions options, QObject* parent)
    : QObject(parent), controller_(std::move(options), *this, this) {
    facts_.automatic = controller_.automaticallyChecksForUpdates();
    facts_.lastCheck = controller_.lastUpdateCheckDate();
    const auto defaults = userDefaults();
    const QString found = defaults->value(foundKey).toString();
    const std::string foundVersion = defaults->value(foundVersionKey).toString().toStdString();
    // Not once that version, or a newer one, is what runs: it was installed since.
    if (!found.isEmpty() && version::compare(foundVersion, controller_.options().runningVersion) > 0) {
        facts_.available = found;
        facts_.critical = defaults->value(criticalKey, false).toBool();
    }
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
    storeDefault(foundKey, item.displayVersion);
    storeDefault(foundVersionKey, QString::fromStdString(item.version));
    storeDefault(criticalKey, item.critical);
    publish(foundUpdate(facts_, item));
}

void Updater::updaterFoundNoUpdate() {
    const auto defaults = userDefaults();
    for (const auto& key : {foundKey, foundVersionKey, criticalKey})
        defaults->remove(key);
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
