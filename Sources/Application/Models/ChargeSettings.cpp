/*
 * Holds the charge settings, sends them to the service, polls its status and derives the service
 * state that the pages bind to. Each setter compares, stores, emits its own signal and then
 * re-checks the derived values. save queues a Push carrying the payload, a generation number and
 * the installed flag. Only one push runs at a time, on a pool thread through pusher_; when
 * pushWatcher_ finishes, the front is popped and the result is published only if it is still the
 * newest generation. timer_ calls refreshStatus every 30 s, or every 1.5 s while any view has
 * joined with beginLive.
 */
#include "Models/ChargeSettings.hpp"

#include "Models/AppBundle.hpp"
#include "Models/MacTime.hpp"
#include "Models/OptionalVariant.hpp"
#include "Models/SharedFile.hpp"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

namespace app {
namespace {

// pollPeriod picks one of these from liveWatchers_; timerInterval converts the chosen period for
// timer_.
constexpr double slowPoll = 30.0; // s, nobody watching
constexpr double livePoll = 1.5;  // s, a page or the panel is open

} // namespace

// lastHeldLimit_ is seeded before anything changes, so a later heldLimitChanged marks a real move.
// The finished handler pops the front because startNextPush only ever runs the front entry and
// nothing removes it while running_ is set. running_ is cleared before startNextPush so that the
// next entry can start. The timer starts at 30 s because liveWatchers_ begins at 0.
ChargeSettings::ChargeSettings(QObject* parent) : QObject(parent), service_(new ChargeService(this)) {
    lastHeldLimit_ = heldLimit();
    connect(&pushWatcher_, &QFutureWatcherBase::finished, this, [this] {
        const auto push = queue_.front();
        queue_.pop_front();
        running_ = false;
        pushDone(push, pushWatcher_.result());
        startNextPush();
    });
    connect(&timer_, &QTimer::timeout, this, &ChargeSettings::refreshStatus);
    load();
    refreshStatus();
    retime();
}

// Disconnecting matters because the handler would call front() on the now-empty queue. The wait
// holds destruction until the running pusher returns.
ChargeSettings::~ChargeSettings() {
    // A push on its way finishes (bounded by the client's time-out); its result is dropped.
    queue_.clear();
    pushWatcher_.disconnect(this);
    pushWatcher_.waitForFinished();
}

std::string ChargeSettings::ownDaemonPath() {
    return bundle::daemonPath();
}

// Settings.

#define TOVRIN_SETTER(Name, field, Type)                                                                     \
    void ChargeSettings::Name(Type v) {                                                                      \
        if (values_.field == v) return;                                                                      \
        values_.field = v;                                                                                   \
        emit field##Changed();                                                                               \
        derivedMayHaveChanged();                                                                             \
    }
// Each expansion returns early on an equal value. For example, setLimit(85) with a limit of 80
// emits limitChanged and may emit heldLimitChanged; setLimit(80) emits nothing.
TOVRIN_SETTER(setEnabled, enabled, bool)
TOVRIN_SETTER(setLimit, limit, int)
TOVRIN_SETTER(setDischarge, discharge, bool)
TOVRIN_SETTER(setLed, led, bool)
TOVRIN_SETTER(setBlinkSeconds, blinkSeconds, double)
TOVRIN_SETTER(setThermal, thermal, bool)
TOVRIN_SETTER(setThermalLimit, thermalLimit, int)
TOVRIN_SETTER(setTopUp, topUp, bool)
TOVRIN_SETTER(setTopUpHours, topUpHours, int)
TOVRIN_SETTER(setHysteresis, hysteresis, int)
TOVRIN_SETTER(setHistory, history, bool)
TOVRIN_SETTER(setHistoryDays, historyDays, int)
TOVRIN_SETTER(setCalibrate, calibrate, bool)
#undef TOVRIN_SETTER

void ChargeSettings::setValues(const SettingsValues& next) {
    // Applied one field at a time, so only fields that differ emit, and the derived check runs
    // after each one.
    setEnabled(next.enabled);
    setLimit(next.limit);
    setDischarge(next.discharge);
    setLed(next.led);
    setBlinkSeconds(next.blinkSeconds);
    setThermal(next.thermal);
    setThermalLimit(next.thermalLimit);
    setTopUp(next.topUp);
    setTopUpHours(next.topUpHours);
    setHysteresis(next.hysteresis);
    setHistory(next.history);
    setHistoryDays(next.historyDays);
    setCalibrate(next.calibrate);
}

// syncService runs first so the registration flags are current even when the file is skipped. A
// missing or unreadable file keeps the present values, and takeConfig builds on values_ for keys
// the file lacks.
void ChargeSettings::load() {
    syncService();
    // A push on its way carries the user's values; the file may not hold them yet.
    if (pushPending()) return;
    const auto config = readJsonObject(configMacPath);
    if (!config) return;
    setValues(takeConfig(*config, values_));
}

// The push chain: one push at a time, in the order of the calls; only the
// newest publishes its result.

void ChargeSettings::save(const QVariantMap& extra) {
    // Converts QVariantMap to QJsonObject, then to JSON text, then to nlohmann::json.
    save(nlohmann::json::parse(QJsonDocument(QJsonObject::fromVariantMap(extra)).toJson().toStdString()));
}

void ChargeSettings::save(const nlohmann::json& extra) {
    // The pre-increment leaves saveGeneration_ equal to the newest push. Two quick saves get
    // generations 1 and 2, and when 1 finishes, 1 ≠ 2 so its result is dropped.
    queue_.push_back({settingsPayload(values_, extra), ++saveGeneration_, daemonInstalled_});
    startNextPush();
}

void ChargeSettings::startNextPush() {
    // pusher_ and the payload are copied into the task, so a later setPusher does not affect a
    // push already running.
    if (running_ || queue_.empty()) return;
    running_ = true;
    pushWatcher_.setFuture(
        QtConcurrent::run([pusher = pusher_, payload = queue_.front().payload] { return pusher(payload); }));
}

void ChargeSettings::pushDone(const Push& push, const std::optional<std::string>& result) {
    // With the service installed at save time, the result becomes writeError. Otherwise no write
    // error is shown, and a failure only sets settingsAwaitingService_. pushFinished fires for
    // every push.
    if (push.generation == saveGeneration_) {
        if (push.installedAtSave) {
            setWriteError(result);
        } else {
            setWriteError(std::nullopt);
            settingsAwaitingService_ = result.has_value();
        }
    }
    emit pushFinished();
}

void ChargeSettings::setWriteError(std::optional<std::string> text) {
    if (writeError_ == text) return;
    writeError_ = std::move(text);
    emit writeErrorChanged();
    // canReachService reads writeError_, so derived values are re-checked.
    derivedMayHaveChanged();
}

QString ChargeSettings::writeErrorText() const {
    return writeError_ ? QString::fromStdString(*writeError_) : QString();
}

QString ChargeSettings::serviceErrorText() const {
    return serviceError_ ? QString::fromStdString(*serviceError_) : QString();
}

// The poll.

void ChargeSettings::beginLive() {
    // Only the first join and the last leave retime. With two views, the period drops to 1.5 s at
    // the first join and returns to 30 s only when the second leaves.
    if (++liveWatchers_ == 1) retime();
}

void ChargeSettings::endLive() {
    // An unmatched endLive is ignored so the count never goes negative.
    if (liveWatchers_ < 1) return;
    if (--liveWatchers_ == 0) retime();
}

double ChargeSettings::pollPeriod() const {
    return liveWatchers_ < 1 ? slowPoll : livePoll;
}

// start restarts the countdown, so the new period takes effect at once.
void ChargeSettings::retime() {
    timer_.start(timerInterval(pollPeriod()));
}

void ChargeSettings::setCalibrating(bool on) {
    // The empty extra still sends a push, and that push carries the new calibrate value.
    setCalibrate(on);
    calibrateAskedAt_ = macNow();
    save(nlohmann::json::object());
}

// Derived values.

ServiceFacts ChargeSettings::facts() const {
    // This snapshot feeds serviceState, serviceFromElsewhere and serviceOutdated; the app version
    // reads "?" when the bundle key is absent.
    ServiceFacts f;
    f.needsApproval = serviceNeedsApproval_;
    f.installed = daemonInstalled_;
    f.needsMigration = serviceNeedsMigration_;
    f.daemonPath = identity_.daemonPath;
    f.ownDaemonPath = ownDaemonPath();
    f.bundleMacPath = bundle::macPath();
    f.daemonVersion = identity_.daemonVersion;
    f.appVersion = bundle::info("CFBundleShortVersionString").value_or("?");
    f.state = state_;
    return f;
}

ServiceState ChargeSettings::serviceState() const {
    return app::serviceState(facts());
}
bool ChargeSettings::serviceFromElsewhere() const {
    return app::serviceFromElsewhere(facts());
}
bool ChargeSettings::serviceOutdated() const {
    return app::serviceOutdated(facts());
}
std::optional<QString> ChargeSettings::daemonUptime() const {
    return uptimeText(identity_.startedAt, macNow());
}

// Each derived value is compared with the last announced one and signalled only when it differs.
void ChargeSettings::derivedMayHaveChanged() {
    if (const auto s = serviceState(); s != lastServiceState_) {
        lastServiceState_ = s;
        emit serviceStateChanged();
    }
    if (const bool c = canReachService(); c != lastCanReach_) {
        lastCanReach_ = c;
        emit canReachServiceChanged();
    }
    if (const int h = heldLimit(); h != lastHeldLimit_) {
        lastHeldLimit_ = h;
        emit heldLimitChanged();
    }
}

// variant maps an empty optional to a QVariant that reads as null in QML.
QVariant ChargeSettings::statusTempValue() const {
    return variant(readings_.temp);
}
QVariant ChargeSettings::statusSinceValue() const {
    return variant(readings_.since);
}
QVariant ChargeSettings::chargeModeValue() const {
    return variant(readings_.chargeMode);
}
QVariant ChargeSettings::gateVerifiedValue() const {
    return variant(gateVerified_);
}
QVariant ChargeSettings::nativeFloorValue() const {
    return variant(readings_.nativeFloor);
}
QVariant ChargeSettings::daemonVersionValue() const {
    return variant(identity_.daemonVersion);
}
QVariant ChargeSettings::daemonStartedAtValue() const {
    return variant(identity_.startedAt);
}
QVariant ChargeSettings::daemonPathValue() const {
    return variant(identity_.daemonPath);
}
QVariant ChargeSettings::daemonUptimeValue() const {
    return variant(daemonUptime());
}

QStringList ChargeSettings::smcKeysList() const {
    QStringList list;
    // Keys keep the order of readings_.smcKeys.
    for (const auto& key : readings_.smcKeys)
        list << QString::fromStdString(key);
    return list;
}

} // namespace app
