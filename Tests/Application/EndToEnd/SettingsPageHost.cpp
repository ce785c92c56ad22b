// The Settings page over the application's real models, in a window of its
// own, for the desktop test of the page against the real charge service.
#include "App/KitAppearance.hpp"
#include "App/KitTypeface.hpp"
#include "App/LockFacts.hpp"
#include "App/UiSetup.hpp"
#include "Models/BatteryMonitor.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/LoginItem.hpp"
#include "Models/Updater.hpp"

#include <QApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <cstdio>

int main(int argc, char** argv) {
    // The software renderer is chosen before any window exists, so the page draws without a GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovrin"));
    KitTypeface::registerFaces(QStringLiteral(TOVRIN_BUNDLE_RESOURCES));
    KitAppearance appearance;
    // Types are registered before the view's engine loads the page.
    ui::registerTypes(appearance);

    app::BatteryMonitor battery;
    app::ChargeSettings settings;
    // The updater is the shared instance; the other models live on main's stack for the whole run.
    auto& updates = app::Updater::shared();
    app::LoginItem loginItem;
    LockFacts lock;
    settings.beginLive(); // as the main window does while it is open

    QQuickView view;
    ui::install(*view.engine());
    view.setTitle(QStringLiteral("Settings (test)"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    const auto object = [](QObject* o) { return QVariant::fromValue(o); };
    // The initial properties are set before setSource, so the page is created with its models
    // already bound.
    view.setInitialProperties({{"battery", object(&battery)},
                               {"settings", object(&settings)},
                               {"updates", object(&updates)},
                               {"loginItem", object(&loginItem)},
                               {"lock", object(&lock)}});
    view.setSource(QUrl(QStringLiteral("qrc:/settings/SettingsPage.qml")));
    // Load errors go to stderr with exit status 1, so the test sees a failed page instead of an
    // empty window.
    if (view.status() != QQuickView::Ready) {
        for (const auto& error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    view.resize(844, 900);
    view.show();
    // The status is refreshed only after the page is shown and bound to the settings.
    settings.refreshStatus();
    return application.exec();
}
