// Tovrin, the tray application: a flame in the tray whose click drops the
// panel. The models live for the whole process; the windows only while shown.
#include "App/Arrival/ArrivalScreens.hpp"
#include "App/Arrival/ArrivalWindow.hpp"
#include "App/Arrival/ChargeArrivalController.hpp"
#include "App/Desktop/TrayGlyph.hpp"
#include "App/Engine/SharedEngine.hpp"
#include "App/Engine/UiSetup.hpp"
#include "App/Kit/KitAppearance.hpp"
#include "App/Kit/KitTypeface.hpp"
#include "App/Shell/LockFacts.hpp"
#include "App/Shell/ShellStartUp.hpp"
#include "App/Shell/WindowKeys.hpp"
#include "App/Windows/OnboardingWindowController.hpp"
#include "App/Windows/PanelWindows.hpp"
#include "App/Windows/TovrinWindowController.hpp"
#include "App/Windows/UpdateWindow.hpp"
#include "App/Windows/ViewModels.hpp"
#include "App/Windows/WindowModels.hpp"
#include "Models/BatteryMonitor.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/CheckupModel.hpp"
#include "Models/HistoryModel.hpp"
#include "Models/LoginItem.hpp"
#include "Models/Notifier.hpp"
#include "Models/Updater.hpp"
#include "Platform/CodeSignature.hpp"
#include "Platform/Notifications/NotificationCenter.hpp"
#include "Platform/PeerProcess.hpp"
#include "Platform/Session/QuitSignals.hpp"
#include "Platform/Session/SessionInstance.hpp"
#include "Shared/Battery/SystemLock.hpp"
#include "Shared/Build/Version.hpp"

#include <QApplication>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <cstdio>

int main(int argc, char** argv) {
    platform::peer::forbidAttaching(); // before anything else: no process of this user may attach to us
    // No GPU is needed for a few small surfaces; the software renderer also
    // draws nothing at all while no window is shown.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication application(argc, argv);
    // One application per session: a later start hands its arguments to the
    // running one and ends here, before it has built anything; so does one that
    // the running one does not answer.
    platform::SessionInstance instance(
        QString::fromUtf8(platform::codesign::applicationIdentifier.data(),
                          static_cast<qsizetype>(platform::codesign::applicationIdentifier.size())));
    const auto start = instance.claim(QApplication::arguments());
    if (start == platform::SessionInstance::Start::handedOver) return 0;
    if (start == platform::SessionInstance::Start::unanswered) return 1;
    // The session ending, or an interrupt, quits the way "Quit Tovrin" does.
    platform::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &platform::QuitSignals::received, &application, &QApplication::quit);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Tovrin"));
    QApplication::setApplicationVersion(
        QString::fromUtf8(Build::version.data(), qsizetype(Build::version.size())));
    // The faces first, before any model or view exists.
    KitTypeface::registerFaces(QApplication::applicationDirPath() + QStringLiteral("/../Resources"));

    KitAppearance appearance;
    ui::registerTypes(appearance);
    // No engine until a window is shown, none after the last one closed.
    SharedEngine engines;

    app::BatteryMonitor battery;
    app::ChargeSettings settings;
    app::HistoryModel history;
    auto& updates = app::Updater::shared();
    platform::NotificationCenter notifications;
    app::Notifier notifier(notifications,
                           {SystemLock::pretendedMajor().has_value(), SystemLock::macOSMajor()});
    QObject::connect(&settings, &app::ChargeSettings::limitStateRead, &notifier, &app::Notifier::limitState);
    QObject::connect(&settings, &app::ChargeSettings::systemLockRead, &notifier,
                     &app::Notifier::systemLocked);
    app::LoginItem loginItem;
    app::CheckupModel checkup(settings, loginItem);
    checkup.setUpdates({[&] { return updates.facts().available.has_value(); },
                        [&] { return updates.critical(); }, [&] { return updates.automatic(); },
                        [&] { return updates.unreachable(); }, [&] { updates.checkNow(); }});
    QObject::connect(&updates, &app::Updater::factsChanged, &checkup, &app::CheckupModel::recompute);
    QObject::connect(&history, &app::HistoryModel::historyReadyRequested, &notifier,
                     &app::Notifier::historyReady);
    LockFacts lock;
    const QVariantMap views = ViewModels{battery,   settings, history, updates,
                                         loginItem, checkup,  lock,    QApplication::applicationVersion()}
                                  .properties();
    PanelWindows panels(engines, appearance, views);
    QObject::connect(&panels, &PanelWindows::quitRequested, &application, &QApplication::quit);
    SharedWindowModels windowModels(settings, history, loginItem, updates);
    TovrinWindowController windows(engines, appearance, views, windowModels, panels);
    WindowKeys windowKeys;
    application.installEventFilter(&windowKeys);
    QObject::connect(&windowKeys, &WindowKeys::quitAsked, &application, &QApplication::quit);
    QObject::connect(&windowKeys, &WindowKeys::settingsAsked, &windows,
                     [&] { windows.show(app::AppSection::settings); });

    // The doors start-up and the pages open: onboarding and the charge-arrival animation.
    OnboardingWindowController onboarding(settings);
    ChargeArrivalController arrival(
        &battery, &settings, ArrivalScreens::placement,
        [&engines](const app::NotchGeometry& place, const std::optional<QString>& label) {
            return ArrivalWindow::open(engines, place, label);
        });
    UpdateWindow updateWindow(engines, appearance,
                              QString::fromStdString(updates.controller().options().runningVersion));
    QObject::connect(&updates.controller(), &app::FeedUpdater::showUpdate, &updateWindow,
                     &UpdateWindow::show);

    // The glyph is inked for the tray's appearance, not the application's.
    TrayGlyph glyph;
    QSystemTrayIcon tray(glyph.icon());
    tray.setToolTip(QStringLiteral("Tovrin"));
    QObject::connect(&glyph, &TrayGlyph::changed, &tray, [&] { tray.setIcon(glyph.icon()); });
    QObject::connect(&tray, &QSystemTrayIcon::activated, &panels,
                     [&](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                             panels.toggleDropDown(tray.geometry());
                     });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray.show();
    else
        std::fprintf(stderr, "Tovrin: no system tray here; the panel opens with --panel\n");

    // Once the icon is up (or known to be impossible), and once per process.
    ShellStartUp startUpEffects(settings, history, windows, onboarding, arrival);
    app::StartUp startUp(app::startUpOptions(QApplication::arguments()));
    startUp.run(startUpEffects);
    // What later starts handed during start-up comes out at `ready`, the rest
    // once the event loop runs.
    QObject::connect(&instance, &platform::SessionInstance::opened, &startUpEffects,
                     [&](const QStringList& arguments) {
                         app::openAsked(app::startUpOptions(arguments), startUpEffects);
                     });
    instance.ready();
    return application.exec();
}
