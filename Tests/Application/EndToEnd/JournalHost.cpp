// The Today tab's three pages in one window over the application's real
// models, switching sections as the main window does, for the desktop test
// of the pages: journal_host today|memory|calibration.
#include "App/KitAppearance.hpp"
#include "App/KitTypeface.hpp"
#include "App/LockFacts.hpp"
#include "App/UiSetup.hpp"
#include "Models/BatteryMonitor.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/HistoryModel.hpp"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <cstdio>

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tovrin"));
    KitTypeface::registerFaces(QStringLiteral(TOVRIN_BUNDLE_RESOURCES));
    KitAppearance appearance;
    ui::registerTypes(appearance);

    app::BatteryMonitor battery;
    app::ChargeSettings settings;
    app::HistoryModel history;
    LockFacts lock;

    QQuickView view;
    ui::install(*view.engine());
    const auto object = [](QObject* o) { return QVariant::fromValue(o); };
    view.setInitialProperties(
        {{"battery", object(&battery)},
         {"settings", object(&settings)},
         {"history", object(&history)},
         {"lock", object(&lock)},
         {"section", argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("today")}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/journalhost/JournalHost.qml")));
    if (view.status() != QQuickView::Ready) {
        for (const auto& error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    view.setTitle(QStringLiteral("Tovrin"));
    view.resize(900, 760);
    view.show();
    // As the main window does while it is open.
    settings.beginLive();
    history.setLive(true);
    history.refresh(settings.thermalLimit());
    settings.refreshStatus();
    return QGuiApplication::exec();
}
