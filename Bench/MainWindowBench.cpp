// The main window opened from the panel's footer, with a year of dense history
// on disk: the time from the click to the window's first frame (first and
// later openings), resident memory before the first opening and after
// closing, and the frames drawn while no window is shown. Run by
// Bench/main-window, which gives it a private system root and display.
#include "App/Engine/SharedEngine.hpp"
#include "App/Engine/UiSetup.hpp"
#include "App/Kit/KitAppearance.hpp"
#include "App/Kit/KitTypeface.hpp"
#include "App/Shell/LockFacts.hpp"
#include "App/Windows/PanelWindows.hpp"
#include "App/Windows/TovrinWindowController.hpp"
#include "App/Windows/ViewModels.hpp"
#include "App/Windows/WindowModels.hpp"
#include "Fixture/HistoryFixture.hpp"
#include "Logic/History/HistoryStore.hpp"
#include "Models/BatteryMonitor.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/CheckupModel.hpp"
#include "Models/HistoryModel.hpp"
#include "Models/LoginItem.hpp"
#include "Models/Updater.hpp"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

// Runs the event loop until `window` has drawn a frame (10 s at most).
bool nextFrame(QQuickWindow* window) {
    QEventLoop loop;
    bool drawn = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        drawn = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return drawn;
}

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Until the history's loads are done (30 s at most), so that what they hold
// counts on both sides of a measure.
void settle(const app::HistoryModel& history) {
    for (int i = 0; i < 600 && !history.idle(); ++i)
        runFor(50);
    runFor(500);
}

// Closed as the window manager's close reaches it, from the event loop: what
// the close lets go later then goes as it does in the application (a close
// called from outside every loop leaves it to a loop that never comes).
void closeFromTheLoop(QWindow* window) {
    QMetaObject::invokeMethod(window, &QWindow::close, Qt::QueuedConnection);
}

QQuickView* dropDown() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if ((window->flags() & Qt::WindowType_Mask) == Qt::ToolTip) return qobject_cast<QQuickView*>(window);
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    const auto lines = app::test::writeHistory(
        app::HistoryStore::directory(), app::Instant(std::chrono::system_clock::now().time_since_epoch()),
        365, app::test::Cadence::densest);
    std::printf("history: 365 days, %zu lines\n", lines);

    KitTypeface::registerFaces(QStringLiteral(TOVRIN_BUNDLE_RESOURCES));
    KitAppearance appearance;
    ui::registerTypes(appearance);
    SharedEngine engines;
    app::BatteryMonitor battery;
    app::ChargeSettings settings;
    app::HistoryModel history;
    history.setRange(app::HistoryRange::month);
    auto& updates = app::Updater::shared();
    app::LoginItem loginItem;
    app::CheckupModel checkup(settings, loginItem);
    LockFacts lock;
    const QVariantMap views =
        ViewModels{battery, settings, history, updates, loginItem, checkup, lock, QStringLiteral("0.0.0")}
            .properties();
    PanelWindows panels(engines, appearance, views);
    SharedWindowModels windowModels(settings, history, loginItem, updates);
    TovrinWindowController windows(engines, appearance, views, windowModels, panels);
    history.refresh(settings.thermalLimit());
    std::vector<double> panelOpenings;

    // The panel as a person has it open before the click, settled; the
    // tray's click to the panel's first frame.
    const auto openPanel = [&]() -> QQuickView* {
        QElapsedTimer clock;
        clock.start();
        panels.toggleDropDown(QRect());
        QQuickView* shown = dropDown();
        if (!shown || !nextFrame(shown)) return nullptr;
        panelOpenings.push_back(clock.nsecsElapsed() / 1e6);
        return shown;
    };
    QQuickView* panel = openPanel();
    if (!panel) return 1;
    settle(history);
    const double before = residentMiB();

    // The footer's Settings button, as its click reaches the panel's root.
    const auto click = [&] {
        QElapsedTimer clock;
        clock.start();
        QMetaObject::invokeMethod(
            panel->rootObject(), "openSection",
            Q_ARG(QString, qEnvironmentVariable("SECTION", QStringLiteral("settings"))));
        if (!nextFrame(windows.window())) return -1.0;
        return clock.nsecsElapsed() / 1e6;
    };
    const double first = click();
    closeFromTheLoop(windows.window());
    settle(history);
    runFor(2000);
    const double afterFirst = residentMiB();

    std::vector<double> later;
    for (int i = 0; i < 10; ++i) {
        panel = openPanel(); // the closed one was released
        if (!panel) return 1;
        later.push_back(click());
        closeFromTheLoop(windows.window());
        runFor(400); // past the grace in which a tray click does not reopen a panel just closed
    }
    settle(history);
    runFor(2000);
    const double afterAll = residentMiB();
    std::sort(later.begin(), later.end());
    const double firstPanel = panelOpenings.front();
    panelOpenings.erase(panelOpenings.begin());
    std::sort(panelOpenings.begin(), panelOpenings.end());

    // Nothing shown: no window draws, whatever the models do meanwhile.
    int frames = 0;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* quick = qobject_cast<QQuickWindow*>(window))
            QObject::connect(quick, &QQuickWindow::frameSwapped, [&] { ++frames; });
    const int idleMs = 10000;
    runFor(idleMs);

    std::printf(
        "panel: click to first frame, first opening %.1f ms; later openings median %.1f ms, worst %.1f ms\n",
        firstPanel, panelOpenings[panelOpenings.size() / 2], panelOpenings.back());
    std::printf("click to first frame, first opening: %.1f ms (target < 300)\n", first);
    std::printf("click to first frame, later openings: median %.1f ms, worst %.1f ms\n",
                later[later.size() / 2], later.back());
    std::printf(
        "resident: %.1f MiB before, %.1f MiB after the first close (%+.1f), %.1f MiB after 11 (%+.1f); "
        "target within 5 MiB\n",
        before, afterFirst, afterFirst - before, afterAll, afterAll - before);
    std::printf("frames drawn in %d s with no window shown: %d (target 0)\n", idleMs / 1000, frames);
    return 0;
}
