/*
 * Exercises the main window controller over real engines and a panel host, with every request it
 * makes of the models recorded. RecordedModels logs each call in order and mirrors the
 * live-watcher balance and the history switch. Shell builds one QGuiApplication with its own
 * config home and registers UI types once; rebuild() makes a new engine, panel host and
 * controller, in that order, as a fresh start would. Each test shows the window, closes it,
 * settles deferred deletions with settleDeletions(), and then checks what was released, kept or
 * stored.
 */
#include "App/Engine/SharedEngine.hpp"
#include "App/Engine/UiSetup.hpp"
#include "App/Kit/KitAppearance.hpp"
#include "App/Windows/PanelWindows.hpp"
#include "App/Windows/TovrinWindowController.hpp"
#include "App/Windows/UpdateWindow.hpp"
#include "App/Windows/WindowModels.hpp"
#include "Models/UserDefaults.hpp"
#include "OwnProcess.hpp"
#include "SettleDeletions.hpp"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using app::AppSection;

namespace {

// Records what the window asks of the models, and keeps the two counts the
// way the models do: live watchers never below 0, the history tick on or off.
class RecordedModels : public WindowModels {
  public:
    // Every request in the order received; tests clear it between phases so that each expectation
    // covers a single show or close.
    std::vector<std::string> calls;
    // Mirrors the join/leave balance. leaveLive ignores a leave at zero, so after two leaves and
    // one join the count reads 1, not 0.
    int liveWatchers = 0;
    // Last value passed to setHistoryLive; the close test expects it false once historyStill has
    // been recorded.
    bool historyLive = false;

    void checkForUpdatesIfAutomatic() override { calls.push_back("updates"); }
    void loadSettings() override { calls.push_back("load"); }
    void joinLive() override {
        calls.push_back("join");
        ++liveWatchers;
    }
    void leaveLive() override {
        calls.push_back("leave");
        if (liveWatchers > 0) --liveWatchers;
    }
    void refreshStatus() override { calls.push_back("status"); }
    void refreshLoginItem() override { calls.push_back("loginItem"); }
    void refreshHistory() override { calls.push_back("history"); }
    // Records which way the tick was switched, so the call list alone shows historyLive versus
    // historyStill.
    void setHistoryLive(bool on) override {
        calls.push_back(on ? "historyLive" : "historyStill");
        historyLive = on;
    }
};

using Calls = std::vector<std::string>;

// One application with the engines and the panel host the controller needs;
// its settings live in a directory of its own.
struct Shell {
    // XDG_CONFIG_HOME is pointed here in the constructor before the application is built.
    QTemporaryDir home;
    int argc = 1;
    char name[12] = "shell-tests";
    char* argv[2] = {name, nullptr};
    // Held by pointer so the constructor can set the environment first, and so rebuild() can
    // replace the engine, panels and controller while the application and appearance stay.
    std::unique_ptr<QGuiApplication> application;
    std::unique_ptr<KitAppearance> appearance;
    std::unique_ptr<SharedEngine> engines;
    std::unique_ptr<PanelWindows> panels;
    RecordedModels models;
    std::unique_ptr<TovrinWindowController> windows;

    Shell() {
        ::setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);
        // Built only after the environment variable is set.
        application = std::make_unique<QGuiApplication>(argc, argv);
        appearance = std::make_unique<KitAppearance>();
        // Registered once per application; rebuild() does not repeat it.
        ui::registerTypes(*appearance);
        rebuild();
    }
    // A new controller over a new engine, as at the next start of the application.
    void rebuild() {
        // Controller first, then panel host, then engine: each uses the ones after it, so it must
        // go before them.
        windows.reset();
        panels.reset();
        // The assignment destroys the old engine only now, after the panels and controller built
        // on it are gone.
        engines = std::make_unique<SharedEngine>();
        panels = std::make_unique<PanelWindows>(*engines, *appearance, QVariantMap{});
        windows =
            std::make_unique<TovrinWindowController>(*engines, *appearance, QVariantMap{}, models, *panels);
    }
    // Found among the items shown: the page's loader is made anew with each section.
    static QQuickItem* shown(QQuickItem* item, const QString& name) {
        // Depth-first over visual children; returns the first item with that objectName, or null.
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = shown(child, name)) return found;
        return nullptr;
    }
    QQuickItem* page() const {
        // Looked up afresh on every call because the loader makes a new item for each section;
        // null when no loader named page exists or it holds no item yet.
        auto* loader = shown(windows->window()->rootObject(), QStringLiteral("page"));
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    }
};

} // namespace

// The first show builds the window and makes one live join. A second show on the same window
// repeats the refreshes without joining. Closing leaves once and stills the history tick, and
// reopening builds the window again on the last section.
TEST(WindowController, ShowRefreshesTheModelsAndCountsTheWindowOnceAmongTheLiveWatchers) {
    if (tovrin::test::ranInOwnProcess()) return;
    Shell shell;
    auto& windows = *shell.windows;
    EXPECT_EQ(windows.window(), nullptr) << "built on first use";

    windows.show();
    QQuickView* window = windows.window();
    ASSERT_NE(window, nullptr);
    // Update check, settings load, the single live join, the three refreshes, then the history
    // tick switched on.
    EXPECT_EQ(shell.models.calls,
              (Calls{"updates", "load", "join", "status", "loginItem", "history", "historyLive"}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->title(), "Today") << "the first show opens on Today";
    // The 900×640 default is capped by the screen's available size, never below the 820×560
    // minimum; on a 1000×600 area, for example, the expected size is 900×600.
    EXPECT_EQ(window->size(),
              QSize(900, 640).boundedTo(window->screen()->availableSize().expandedTo({820, 560})));
    EXPECT_EQ(window->minimumSize(), QSize(820, 560));

    // Cleared so the next expectation covers the second show alone.
    shell.models.calls.clear();
    windows.show(AppSection::settings);
    EXPECT_EQ(windows.window(), window) << "the same window";
    EXPECT_EQ(shell.models.calls, (Calls{"updates", "load", "status", "loginItem", "history", "historyLive"}))
        << "no second live watcher";
    EXPECT_EQ(window->title(), "Settings");
    EXPECT_EQ(shell.models.liveWatchers, 1);

    shell.models.calls.clear();
    window->close();
    // The window is released later, and its engine later still, so the deferred deletions are
    // settled before anything is counted.
    settleDeletions();
    EXPECT_EQ(shell.models.calls, (Calls{"leave", "historyStill"}));
    EXPECT_EQ(shell.models.liveWatchers, 0);
    EXPECT_FALSE(shell.models.historyLive);
    EXPECT_EQ(windows.window(), nullptr) << "closed: released";
    EXPECT_EQ(shell.engines->engine(), nullptr) << "no engine is kept for a closed window";

    windows.show();
    ASSERT_NE(windows.window(), nullptr) << "built again";
    EXPECT_EQ(windows.window()->title(), "Settings") << "a nil section keeps the one shown last";
    EXPECT_EQ(shell.models.liveWatchers, 1) << "reopened, it counts again";
    EXPECT_NE(shell.page(), nullptr);
}

// Sections switch through route() while the window is open, each loading its page; a section set
// while closed is used at the next show.
TEST(WindowController, EachSectionShowsItsPageAndTheSectionOutlivesTheWindow) {
    if (tovrin::test::ranInOwnProcess()) return;
    Shell shell;
    auto& windows = *shell.windows;
    windows.show(AppSection::mac);
    QQuickItem* page = shell.page();
    ASSERT_NE(page, nullptr);
    QSignalSpy setupAgain(&windows, &TovrinWindowController::runSetupAgain);
    // Calls the page's own runSetupAgain; the spy shows it is forwarded as the controller's
    // signal.
    QMetaObject::invokeMethod(page, "runSetupAgain");
    EXPECT_EQ(setupAgain.count(), 1) << "This Mac's \"Run setup again\" reaches the controller";
    EXPECT_EQ(page->width(), windows.window()->width() - 56) << "28 pt each side";

    const struct {
        AppSection section;
        const char* title;
    } cases[] = {{AppSection::today, "Today"},
                 {AppSection::memory, "Long memory"},
                 {AppSection::calibration, "Calibration"},
                 {AppSection::settings, "Settings"}};
    // Each setSection retitles the open window and reloads the page; a null page means the loader
    // produced nothing for that section.
    for (const auto& c : cases) {
        windows.route().setSection(c.section);
        EXPECT_EQ(windows.window()->title(), c.title);
        ASSERT_NE(shell.page(), nullptr) << c.title;
    }
    windows.window()->close();
    settleDeletions();
    EXPECT_EQ(windows.window(), nullptr) << "no window or page is kept while closed";
    // Set while no window exists; the route keeps it, and the following show opens on it.
    windows.route().setSection(AppSection::mac);
    windows.show();
    EXPECT_EQ(windows.window()->title(), "This Mac");
}

// The update window and the main window draw on one engine from SharedEngine; that engine stays
// until the last window using it is gone.
TEST(WindowController, TheEngineStaysWhileAnotherWindowStillDrawsOnIt) {
    if (tovrin::test::ranInOwnProcess()) return;
    Shell shell;
    UpdateWindow update(*shell.engines, *shell.appearance, QStringLiteral("0.9.9"));
    update.show({"1.4.0", "1.4", false, QUrl("https://example.org")});
    shell.windows->show(AppSection::settings);
    // Found by its title among all top-level windows.
    QQuickView* other = nullptr;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->title() == QStringLiteral("Tovrin 1.4 is available"))
            other = qobject_cast<QQuickView*>(window);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->isVisible()) << "the main window leaves the update window open";
    ASSERT_EQ(other->status(), QQuickView::Ready);
    QQmlEngine* engine = shell.engines->engine();
    EXPECT_EQ(other->engine(), engine);
    EXPECT_EQ(shell.windows->window()->engine(), engine) << "one engine for both";

    shell.windows->window()->close();
    settleDeletions();
    EXPECT_EQ(shell.engines->engine(), engine) << "the update window still draws on it";
    // A grab that yields a frame shows the update window still renders after the main window's
    // teardown.
    EXPECT_FALSE(other->grabWindow().isNull()) << "and still draws";

    other->close();
    settleDeletions();
    EXPECT_EQ(shell.engines->engine(), nullptr) << "gone with the last window";
    // Showing again has to make a new engine, since the old one was released.
    shell.windows->show(AppSection::mac);
    EXPECT_NE(shell.page(), nullptr) << "a new engine for the next window";
}

// Showing the main window hides a popup and a stay-on-top tool window, but leaves a plain window
// open.
TEST(WindowController, OpeningClosesFloatingWindowsAndLeavesOrdinaryOnesOpen) {
    if (tovrin::test::ranInOwnProcess()) return;
    Shell shell;
    QWindow dropDown;
    dropDown.setFlags(Qt::Popup | Qt::FramelessWindowHint);
    QWindow arrival;
    arrival.setFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    QWindow onboarding;
    for (QWindow* window : {&dropDown, &arrival, &onboarding})
        window->show();
    shell.windows->show(AppSection::settings);
    EXPECT_FALSE(dropDown.isVisible());
    EXPECT_FALSE(arrival.isVisible());
    EXPECT_TRUE(onboarding.isVisible());
    EXPECT_TRUE(shell.windows->window()->isVisible());
}

// The frame is stored as "x y width height". One off every screen is brought back onto one, and
// the frame at close is written out and restored by a new controller.
TEST(WindowController, TheFrameIsKeptAcrossStartsAndComesBackOntoAScreen) {
    if (tovrin::test::ranInOwnProcess()) return;
    Shell shell;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A stored frame off every screen, per the expectation below.
    app::userDefaults()->setValue("TovrinMainWindow", "50000 50000 900 640");
    shell.windows->show();
    QQuickView* window = shell.windows->window();
    EXPECT_TRUE(window->geometry().intersects(area)) << "a frame off every screen comes back";

    // 830×570 is above the 820×560 minimum, so it is kept exactly as set.
    const QRect moved(area.x() + 10, area.y() + 20, 830, 570);
    window->setGeometry(moved);
    window->close();
    settleDeletions();
    // Written at close as space-separated x, y, width and height.
    EXPECT_EQ(app::userDefaults()->value("TovrinMainWindow").toString(),
              QStringLiteral("%1 %2 830 570").arg(moved.x()).arg(moved.y()));

    // A new engine and controller over the same stored settings, as at the next start.
    shell.rebuild();
    shell.windows->show();
    EXPECT_EQ(shell.windows->window()->geometry(), moved);
}
