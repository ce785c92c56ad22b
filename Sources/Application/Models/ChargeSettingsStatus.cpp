// The status mirror: status.json into the model's status fields.
#include "Models/ChargeSettings.hpp"
#include "Models/MacTime.hpp"
#include "Models/SharedFile.hpp"
#include "Shared/Battery/SystemLock.hpp"

#include <QJsonDocument>
#include <QJsonObject>

namespace app {
namespace {

// Used by refreshStatus: with no live watcher, the registration is re-read only when at least this
// many seconds have passed since the last read.
constexpr double serviceSyncEvery = 10.0; // s between registration reads while nobody watches

constexpr const char* calibrationSteps[] = {"fill", "drain", "refill", "soak", "restore"};

// A calibration runs while the published phase names one of its steps.
bool calibrationRunning(const nlohmann::json& cal) {
    // A missing phase, or one that is not a string, counts as no calibration running.
    const auto it = cal.find("phase");
    if (it == cal.end() || !it->is_string()) return false;
    for (const char* step : calibrationSteps)
        if (*it == step) return true;
    return false;
}

QVariantMap variantMap(const nlohmann::json& object) {
    // Converts by printing the JSON as text and parsing it with Qt; a value that is not a JSON
    // object comes out as an empty map.
    return QJsonDocument::fromJson(QByteArray::fromStdString(object.dump())).object().toVariantMap();
}

} // namespace

void ChargeSettings::setState(std::string state) {
    if (state_ == state) return;
    state_ = std::move(state);
    emit stateChanged();
    derivedMayHaveChanged();
}

void ChargeSettings::refreshStatus() {
    const double now = macNow();
    // Syncs on every refresh while anyone watches live, on the first refresh, once 10 s have
    // passed, and when the clock went back. For example, with the last sync at 100 s, a refresh at
    // 105 s skips it, one at 110 s syncs, and one at 90 s also syncs.
    if (liveWatchers_ > 0 || !lastServiceSync_ || now - *lastServiceSync_ >= serviceSyncEvery ||
        now < *lastServiceSync_) {
        lastServiceSync_ = now;
        syncService();
    }

    const auto status = readJsonObject(statusMacPath);
    // Without a readable status file only the state changes, to "unknown"; readings, identity and
    // calibration keep their last values, and statusRefreshed is still sent.
    if (!status) {
        setState("unknown");
        emit statusRefreshed();
        return;
    }
    const auto mirror = mirrorStatus(*status, now, daemonInstalled_);
    // The readings first, so that the state's observers see them current.
    if (mirror.readings != readings_) {
        readings_ = mirror.readings;
        emit readingsChanged();
    }
    if (mirror.gateVerified != gateVerified_) {
        gateVerified_ = mirror.gateVerified;
        emit gateVerifiedChanged();
    }
    // Sent on every refresh, even when nothing changed.
    emit limitStateRead(gateVerified_);
    // The system lock counts only while the daemon is installed.
    emit systemLockRead(SystemLock::active() && daemonInstalled_);
    if (mirror.identity != identity_) {
        identity_ = mirror.identity;
        emit identityChanged();
    }
    if (mirror.cal != calJson_) {
        calJson_ = mirror.cal;
        // cal_ is the Qt copy of calJson_ and is rebuilt only when the JSON differs.
        cal_ = variantMap(calJson_);
        emit calChanged();
    }
    setState(mirror.state);
    setCalibrate(mirroredCalibrate(values_.calibrate, calibrateAskedAt_, now, calibrationRunning(calJson_)));
    derivedMayHaveChanged();
    emit statusRefreshed();
}

} // namespace app
