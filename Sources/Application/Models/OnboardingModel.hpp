#pragma once

#include "Logic/Onboarding/StepMachine.hpp"
#include "Models/LoginItem.hpp"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>
#include <QVariant>
#include <functional>

namespace app {

class ChargeSettings;

// The state of one onboarding window: its step, what the check found, the
// 1 s poll of the service while the step waits on it, and what its buttons
// do. The steps follow the rules of onboarding::StepMachine; this object runs
// their effects and publishes the screen the view draws.
class OnboardingModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stage READ stageName NOTIFY changed)
    Q_PROPERTY(QVariantMap screen READ screen NOTIFY changed)
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(QVariant progress READ progressValue NOTIFY changed)
    Q_PROPERTY(QVariant railFraction READ railFractionValue NOTIFY changed)
    Q_PROPERTY(int stepCount READ stepCount CONSTANT)
    Q_PROPERTY(QString railName READ railName NOTIFY changed)
    Q_PROPERTY(QString installCommand READ installCommand CONSTANT)
    Q_PROPERTY(QString migrationCommand READ migrationCommand CONSTANT)
    Q_PROPERTY(bool copied READ copied NOTIFY changed)
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY changed)
    Q_PROPERTY(bool profilesEnabled READ profilesEnabled NOTIFY changed)
    Q_PROPERTY(app::LoginItem* loginItem READ loginItem CONSTANT)
    Q_PROPERTY(QString loginHelp READ loginHelp NOTIFY changed)

  public:
    // What this macOS allows, fixed for the process.
    struct Lock {
        bool usesNative = false;
        bool active = false;
        long long macOSMajor = 0;
    };
    // What the model does outside itself.
    struct Effects {
        std::function<QFuture<probe::Result>()> probe;
        std::function<void(const QString&)> copy; // to the clipboard
        std::function<void(const QString&)> open; // a settings pane's URL or an application
        std::function<void()> seen;               // writes "onboardingSeen"
        std::function<QString(probe::Unsupported)> reason;
        std::function<QString()> daemonSize;
    };

    OnboardingModel(ChargeSettings& settings, onboarding::Mode mode, Lock lock, Effects effects,
                    QObject* parent = nullptr);
    ~OnboardingModel() override;

    const onboarding::Step& step() const { return state_.step; }
    onboarding::Mode mode() const { return mode_; }
    bool polling() const { return poll_.isActive(); }
    bool live() const { return live_; }
    bool batteryOpened() const { return batteryOpened_; }

    QString stageName() const;
    // The screen as onboarding::toMap gives it, and its "words": all it says, for a screen reader.
    QVariantMap screen() const;
    QVariantList buttons() const;
    bool canGoBack() const;
    QVariant progressValue() const;
    QVariant railFractionValue() const;
    int stepCount() const;
    QString railName() const;
    QString installCommand() const { return installCommand_; }
    QString migrationCommand() const { return migrationCommand_; }
    bool copied() const { return copied_; }
    QVariantList profiles() const;
    bool profilesEnabled() const;
    LoginItem* loginItem() { return &loginItem_; }
    QString loginHelp() const;

    // The hardware check; acts only on `checking`.
    Q_INVOKABLE void check();
    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    Q_INVOKABLE void install();
    // Starts replacing a hand-installed service; the administrator prompt
    // never holds the interface up.
    Q_INVOKABLE void migrate();
    Q_INVOKABLE void copyCommand();
    Q_INVOKABLE void openBatterySettings();
    Q_INVOKABLE void openTerminal();
    Q_INVOKABLE void openLoginItems();
    // A usage preset, by its id.
    Q_INVOKABLE void apply(int profileId);
    // A footer button's action ("next", "install", "close", …).
    Q_INVOKABLE void act(const QString& action);

    void syncPolling();
    void stopPolling();

    static constexpr auto pollPeriod = std::chrono::seconds(1);
    static const char* batterySettingsUrl;
    static const char* terminalApplication;

  signals:
    void changed();
    // One of the buttons that close the window was pressed.
    void closeRequested();

  private:
    onboarding::Facts facts() const;
    void moveTo(const onboarding::State& state);
    void tick();

    ChargeSettings& settings_;
    LoginItem loginItem_;
    onboarding::Mode mode_;
    Lock lock_;
    Effects effects_;
    onboarding::State state_;
    QString installCommand_;
    QString migrationCommand_;
    QTimer poll_;
    bool live_ = false;
    bool batteryOpened_ = false;
    bool copied_ = false;
    QFutureWatcher<probe::Result> probing_;
    QFutureWatcher<void> migration_;
};

} // namespace app
