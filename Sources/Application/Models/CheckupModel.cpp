/*
 * Turns the settings model, the login item and the update checker's facts into a Checkup for the
 * views. Each listed settings signal and the login item's status signal call recompute. recompute
 * rebuilds the checkup and emits changed only when its readings, summary or fix differ from the
 * last announced snapshot. The property getters build a fresh Checkup on each call and do not read
 * the snapshot. runFix carries out the suggested fix's action on the objects as they are at that
 * moment.
 */
#include "Models/CheckupModel.hpp"

#include "Models/ChargeSettings.hpp"
#include "Models/LoginItem.hpp"
#include "Shared/Battery/SystemLock.hpp"

namespace app {

CheckupModel::CheckupModel(ChargeSettings& settings, LoginItem& loginItem, QObject* parent)
    : QObject(parent), settings_(settings), loginItem_(loginItem), shown_(shown()) {
    for (auto signal : {&ChargeSettings::writeErrorChanged, &ChargeSettings::serviceStateChanged,
                        &ChargeSettings::gateVerifiedChanged, &ChargeSettings::ledChanged,
                        &ChargeSettings::readingsChanged, &ChargeSettings::historyChanged})
        connect(&settings_, signal, this, &CheckupModel::recompute);
    connect(&loginItem_, &LoginItem::statusChanged, this, &CheckupModel::recompute);
}

void CheckupModel::setUpdates(Updates updates) {
    updates_ = std::move(updates);
    recompute();
}

Checkup::Facts CheckupModel::facts() const {
    Checkup::Facts f;
    f.writeError = settings_.writeError().has_value();
    f.serviceState = settings_.serviceState();
    // Read directly, with no signal connected, so a change of the lock alone reaches the views
    // only when some other signal calls recompute.
    f.systemLocked = SystemLock::active();
    f.gateVerified = settings_.gateVerified();
    f.loginStatus = loginItem_.status();
    f.led = settings_.led();
    f.ledSupported = settings_.ledSupported();
    f.history = settings_.history();
    f.updateAvailable = updates_.available();
    f.updateCritical = updates_.critical();
    f.automaticUpdates = updates_.automatic();
    f.updatesUnreachable = updates_.unreachable();
    return f;
}

Checkup CheckupModel::checkup() const {
    return Checkup(facts());
}

CheckupModel::Shown CheckupModel::shown() const {
    const auto c = checkup();
    return {c.readings(), c.summary(), c.fix()};
}

void CheckupModel::recompute() {
    auto now = shown();
    if (now == shown_) return;
    shown_ = std::move(now);
    emit changed();
}

QString CheckupModel::levelName() const {
    return app::levelName(checkup().level());
}

QString CheckupModel::firstProblemName() const {
    const auto piece = checkup().firstProblem();
    return piece ? pieceName(*piece) : QString();
}

QVariantList CheckupModel::readingsList() const {
    QVariantList list;
    for (const auto& r : checkup().readings())
        list.append(
            QVariantMap{{"piece", pieceName(r.piece)}, {"level", app::levelName(r.level)}, {"word", r.word}});
    return list;
}

QString CheckupModel::fixTitle() const {
    const auto fix = checkup().fix();
    return fix ? fix->title : QString();
}

// Returns false when there is no fix and after any action run here; only openMac returns true,
// leaving the page to the caller.
bool CheckupModel::runFix() {
    const auto fix = checkup().fix();
    if (!fix) return false;
    switch (fix->action) {
    case Checkup::FixAction::checkForUpdates:
        updates_.checkNow();
        break;
    case Checkup::FixAction::openLoginItems:
    case Checkup::FixAction::approveService: // the service is approved in the same pane
        ChargeService::openLoginItems();
        break;
    case Checkup::FixAction::installService:
        settings_.installService();
        break;
    case Checkup::FixAction::openMac:
        return true;
    }
    return false;
}

} // namespace app
