#pragma once

#include "Logic/Service/ServiceState.hpp"
#include "Logic/Service/SettingsValues.hpp"
#include "Logic/Service/StatusMirror.hpp"
#include "Models/ChargeService.hpp"
#include "Models/SettingsPush.hpp"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>
#include <deque>
#include <optional>
#include <string>

namespace app {

// The application's one settings and service-status model: the thirteen
// charge settings it sends to the charge service, the mirror of the service's
// status.json, and the service's registration state with its repair flows.
// Every page binds to it. Optional values read as null in QML.
class ChargeSettings : public QObject {
    Q_OBJECT
    // The charge settings, in the order config.json's keys are sent.
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(bool discharge READ discharge WRITE setDischarge NOTIFY dischargeChanged)
    Q_PROPERTY(bool led READ led WRITE setLed NOTIFY ledChanged)
    Q_PROPERTY(double blinkSeconds READ blinkSeconds WRITE setBlinkSeconds NOTIFY blinkSecondsChanged)
    Q_PROPERTY(bool thermal READ thermal WRITE setThermal NOTIFY thermalChanged)
    Q_PROPERTY(int thermalLimit READ thermalLimit WRITE setThermalLimit NOTIFY thermalLimitChanged)
    Q_PROPERTY(bool topUp READ topUp WRITE setTopUp NOTIFY topUpChanged)
    Q_PROPERTY(int topUpHours READ topUpHours WRITE setTopUpHours NOTIFY topUpHoursChanged)
    Q_PROPERTY(int hysteresis READ hysteresis WRITE setHysteresis NOTIFY hysteresisChanged)
    Q_PROPERTY(bool history READ history WRITE setHistory NOTIFY historyChanged)
    Q_PROPERTY(int historyDays READ historyDays WRITE setHistoryDays NOTIFY historyDaysChanged)
    Q_PROPERTY(bool calibrate READ calibrate WRITE setCalibrate NOTIFY calibrateChanged)
    // The calibration object of status.json.
    Q_PROPERTY(QVariantMap cal READ cal NOTIFY calChanged)
    // Registration.
    Q_PROPERTY(bool daemonInstalled READ daemonInstalled NOTIFY daemonInstalledChanged)
    Q_PROPERTY(QString writeError READ writeErrorText NOTIFY writeErrorChanged)
    Q_PROPERTY(app::ChargeService* service READ service CONSTANT)
    Q_PROPERTY(bool serviceNeedsApproval READ serviceNeedsApproval NOTIFY serviceNeedsApprovalChanged)
    Q_PROPERTY(bool serviceNeedsMigration READ serviceNeedsMigration NOTIFY serviceNeedsMigrationChanged)
    Q_PROPERTY(QString serviceError READ serviceErrorText NOTIFY serviceErrorChanged)
    // The mirror of status.json.
    Q_PROPERTY(QString state READ stateText NOTIFY stateChanged)
    Q_PROPERTY(int statusPct READ statusPct NOTIFY readingsChanged)
    Q_PROPERTY(bool statusPlugged READ statusPlugged NOTIFY readingsChanged)
    Q_PROPERTY(bool statusHot READ statusHot NOTIFY readingsChanged)
    Q_PROPERTY(QVariant statusTemp READ statusTempValue NOTIFY readingsChanged)
    Q_PROPERTY(bool statusTopUp READ statusTopUp NOTIFY readingsChanged)
    Q_PROPERTY(double statusProtectedSeconds READ statusProtectedSeconds NOTIFY readingsChanged)
    Q_PROPERTY(QVariant statusSince READ statusSinceValue NOTIFY readingsChanged)
    Q_PROPERTY(bool ledSupported READ ledSupported NOTIFY readingsChanged)
    Q_PROPERTY(bool dischargeSupported READ dischargeSupported NOTIFY readingsChanged)
    Q_PROPERTY(bool dischargeFailed READ dischargeFailed NOTIFY readingsChanged)
    Q_PROPERTY(QStringList smcKeys READ smcKeysList NOTIFY readingsChanged)
    Q_PROPERTY(QVariant chargeMode READ chargeModeValue NOTIFY readingsChanged)
    Q_PROPERTY(QVariant gateVerified READ gateVerifiedValue NOTIFY gateVerifiedChanged)
    Q_PROPERTY(QVariant nativeFloor READ nativeFloorValue NOTIFY readingsChanged)
    Q_PROPERTY(QVariant daemonVersion READ daemonVersionValue NOTIFY identityChanged)
    Q_PROPERTY(QVariant daemonStartedAt READ daemonStartedAtValue NOTIFY identityChanged)
    Q_PROPERTY(QVariant daemonPath READ daemonPathValue NOTIFY identityChanged)
    // The replacement of a hand-installed service.
    Q_PROPERTY(bool migrating READ migrating NOTIFY migratingChanged)
    Q_PROPERTY(bool migrationFallback READ migrationFallback NOTIFY migrationFallbackChanged)
    // Derived.
    Q_PROPERTY(int serviceState READ serviceStateValue NOTIFY serviceStateChanged)
    Q_PROPERTY(bool canReachService READ canReachService NOTIFY canReachServiceChanged)
    Q_PROPERTY(int heldLimit READ heldLimit NOTIFY heldLimitChanged)
    Q_PROPERTY(bool serviceFromElsewhere READ serviceFromElsewhere NOTIFY serviceStateChanged)
    Q_PROPERTY(bool serviceOutdated READ serviceOutdated NOTIFY serviceStateChanged)
    Q_PROPERTY(QVariant daemonUptime READ daemonUptimeValue NOTIFY identityChanged)

  public:
    explicit ChargeSettings(QObject* parent = nullptr);
    ~ChargeSettings() override;

    static std::string ownDaemonPath();

    // Settings.
    const SettingsValues& values() const { return values_; }
    bool enabled() const { return values_.enabled; }
    int limit() const { return values_.limit; }
    bool discharge() const { return values_.discharge; }
    bool led() const { return values_.led; }
    double blinkSeconds() const { return values_.blinkSeconds; }
    bool thermal() const { return values_.thermal; }
    int thermalLimit() const { return values_.thermalLimit; }
    bool topUp() const { return values_.topUp; }
    int topUpHours() const { return values_.topUpHours; }
    int hysteresis() const { return values_.hysteresis; }
    bool history() const { return values_.history; }
    int historyDays() const { return values_.historyDays; }
    bool calibrate() const { return values_.calibrate; }
    void setEnabled(bool v);
    void setLimit(int v);
    void setDischarge(bool v);
    void setLed(bool v);
    void setBlinkSeconds(double v);
    void setThermal(bool v);
    void setThermalLimit(int v);
    void setTopUp(bool v);
    void setTopUpHours(int v);
    void setHysteresis(int v);
    void setHistory(bool v);
    void setHistoryDays(int v);
    void setCalibrate(bool v);

    // Status mirror.
    QVariantMap cal() const { return cal_; }
    const nlohmann::json& calObject() const { return calJson_; }
    const std::string& state() const { return state_; }
    QString stateText() const { return QString::fromStdString(state_); }
    const StatusReadings& readings() const { return readings_; }
    int statusPct() const { return readings_.pct; }
    bool statusPlugged() const { return readings_.plugged; }
    bool statusHot() const { return readings_.hot; }
    QVariant statusTempValue() const;
    bool statusTopUp() const { return readings_.topUp; }
    double statusProtectedSeconds() const { return readings_.protectedSeconds; }
    QVariant statusSinceValue() const;
    bool ledSupported() const { return readings_.ledSupported; }
    bool dischargeSupported() const { return readings_.dischargeSupported; }
    bool dischargeFailed() const { return readings_.dischargeFailed; }
    QStringList smcKeysList() const;
    QVariant chargeModeValue() const;
    std::optional<bool> gateVerified() const { return gateVerified_; }
    QVariant gateVerifiedValue() const;
    QVariant nativeFloorValue() const;
    const ServiceIdentity& identity() const { return identity_; }
    QVariant daemonVersionValue() const;
    QVariant daemonStartedAtValue() const;
    QVariant daemonPathValue() const;

    // Registration.
    ChargeService* service() const { return service_; }
    bool daemonInstalled() const { return daemonInstalled_; }
    const std::optional<std::string>& writeError() const { return writeError_; }
    QString writeErrorText() const;
    bool serviceNeedsApproval() const { return serviceNeedsApproval_; }
    bool serviceNeedsMigration() const { return serviceNeedsMigration_; }
    const std::optional<std::string>& serviceError() const { return serviceError_; }
    QString serviceErrorText() const;
    bool migrating() const { return migrating_; }
    bool migrationFallback() const { return migrationFallback_; }

    // Derived.
    ServiceState serviceState() const;
    int serviceStateValue() const { return static_cast<int>(serviceState()); }
    bool canReachService() const { return daemonInstalled_ && !writeError_; }
    int heldLimit() const { return app::heldLimit(values_.limit, readings_.nativeFloor); }
    bool serviceFromElsewhere() const;
    bool serviceOutdated() const;
    std::optional<QString> daemonUptime() const;
    QVariant daemonUptimeValue() const;

    // Takes the settings from config.json (after a sync of the registration).
    Q_INVOKABLE void load();
    // Commits the present settings to the service; `extra` keys ride along.
    Q_INVOKABLE void save(const QVariantMap& extra = {});
    void save(const nlohmann::json& extra);
    // A view that wants the fast status poll joins while it is open.
    Q_INVOKABLE void beginLive();
    Q_INVOKABLE void endLive();
    Q_INVOKABLE void setCalibrating(bool on);
    Q_INVOKABLE void refreshStatus();

    // What the pages do to the service.
    Q_INVOKABLE void installService();
    // Restarts an outdated service, registers one that stopped answering
    // again (which ends it and starts it anew), else installs it.
    QFuture<void> reinstallService();
    // Replaces a hand-installed service: removed under the administrator
    // prompt, then this copy's installed.
    QFuture<void> migrateLegacyService();
    // On a Mac held through macOS's own limit the service hands it back first.
    QFuture<void> removeService();
    // The service deletes its data and logs, then is removed.
    QFuture<void> removeEverything();

    // The status poll's period in the Mac's seconds (30, or 1.5 while live).
    double pollPeriod() const;
    // True while a push is queued or on its way.
    bool pushPending() const { return running_ || !queue_.empty(); }
    // Replaces how pushes reach the service.
    void setPusher(SettingsPusher pusher) { pusher_ = std::move(pusher); }

  signals:
    void enabledChanged();
    void limitChanged();
    void dischargeChanged();
    void ledChanged();
    void blinkSecondsChanged();
    void thermalChanged();
    void thermalLimitChanged();
    void topUpChanged();
    void topUpHoursChanged();
    void hysteresisChanged();
    void historyChanged();
    void historyDaysChanged();
    void calibrateChanged();
    void calChanged();
    void daemonInstalledChanged();
    void writeErrorChanged();
    void serviceNeedsApprovalChanged();
    void serviceNeedsMigrationChanged();
    void serviceErrorChanged();
    void stateChanged();
    void readingsChanged();
    void gateVerifiedChanged();
    void identityChanged();
    void migratingChanged();
    void migrationFallbackChanged();
    void serviceStateChanged();
    void canReachServiceChanged();
    void heldLimitChanged();
    // A push finished (its result published or dropped for a later one).
    void pushFinished();
    // A status read finished.
    void statusRefreshed();
    // Every readable status tells the verification of the limit (nothing while
    // not verified or not fresh) and whether macOS keeps this installed service
    // from holding any limit: what the notifications follow.
    void limitStateRead(std::optional<bool> working);
    void systemLockRead(bool locked);

  private:
    struct Push {
        nlohmann::json payload;
        int generation = 0;
        bool installedAtSave = false;
    };

    void setValues(const SettingsValues& next);
    void startNextPush();
    void pushDone(const Push& push, const std::optional<std::string>& result);
    void retime();
    void syncService();
    void setWriteError(std::optional<std::string> text);
    void setState(std::string state);
    void setServiceError(std::optional<std::string> text);
    // The user starts a service step: an earlier purge failure stops showing.
    void beginServiceStep();
    void setMigrating(bool on);
    // Emits the derived properties' signals when their values moved.
    void derivedMayHaveChanged();
    ServiceFacts facts() const;

    SettingsValues values_;
    QVariantMap cal_;
    nlohmann::json calJson_ = nlohmann::json::object();
    bool daemonInstalled_ = false;
    std::optional<std::string> writeError_;
    ChargeService* service_ = nullptr;
    bool serviceNeedsApproval_ = false;
    bool serviceNeedsMigration_ = false;
    std::optional<std::string> serviceError_;
    // A failed purge leaves data on disk; the handle knows nothing of it, so it
    // is kept here until the user starts another service step.
    std::optional<std::string> purgeError_;
    std::string state_ = "unknown";
    StatusReadings readings_;
    std::optional<bool> gateVerified_;
    ServiceIdentity identity_;
    QTimer timer_;
    int liveWatchers_ = 0;
    std::optional<double> lastServiceSync_;
    std::optional<double> calibrateAskedAt_;
    bool triedServiceRefresh_ = false;
    bool triedRepoint_ = false;
    bool settingsAwaitingService_ = false;
    bool migrating_ = false;
    bool migrationFallback_ = false;
    int saveGeneration_ = 0;
    std::deque<Push> queue_;
    bool running_ = false;
    QFutureWatcher<std::optional<std::string>> pushWatcher_;
    SettingsPusher pusher_ = pushSettings;
    // The derived values as last announced.
    ServiceState lastServiceState_ = ServiceState::notInstalled;
    bool lastCanReach_ = false;
    int lastHeldLimit_ = 80;
};

} // namespace app
