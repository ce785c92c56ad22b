// The panel's windows are built when they open and released when they close.
#include "App/Engine/SharedEngine.hpp"
#include "App/Engine/UiSetup.hpp"
#include "App/Kit/KitAppearance.hpp"
#include "App/Windows/PanelWindows.hpp"
#include "OwnProcess.hpp"
#include "SettleDeletions.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QtMath>
#include <gtest/gtest.h>
#include <memory>

// Sizes said as such in a failure, not as bytes.
static void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << " x " << size.height();
}

namespace {

std::vector<QQuickView*> views() {
    std::vector<QQuickView*> found;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* view = qobject_cast<QQuickView*>(window)) found.push_back(view);
    return found;
}

// The application, its kit and the panel's fixture models.
struct PanelSetting {
    struct SoftwareDrawing {
        SoftwareDrawing() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    } drawing;
    int argc = 1;
    char name[12] = "shell-tests";
    char* argv[2] = {name, nullptr};
    QGuiApplication application{argc, argv};
    KitAppearance appearance;
    QQmlEngine fixtures;
    std::unique_ptr<QObject> settings, battery, lock, checkup;

    PanelSetting() {
        ui::registerTypes(appearance);
        settings = fixture("FixtureSettings.qml");
        battery = fixture("FixtureBattery.qml");
        lock = fixture("FixtureLock.qml");
        checkup = fixture("FixtureCheckup.qml");
    }
    std::unique_ptr<QObject> fixture(const char* file) {
        QQmlComponent component(&fixtures, QUrl::fromLocalFile(QStringLiteral(TOVRIN_FIXTURES "/") + file));
        QObject* made = component.create();
        EXPECT_NE(made, nullptr) << file << qPrintable(component.errorString());
        return std::unique_ptr<QObject>(made);
    }
    QVariantMap models() const {
        return {{"battery", QVariant::fromValue(battery.get())},
                {"settings", QVariant::fromValue(settings.get())},
                {"lock", QVariant::fromValue(lock.get())},
                {"checkup", QVariant::fromValue(checkup.get())},
                {"appVersion", QStringLiteral("0.9.9")}};
    }
};

} // namespace

TEST(PanelWindows, AClosedPanelKeepsNoViewAndLeavesTheLiveWatchers) {
    if (tovrin::test::ranInOwnProcess()) return;
    PanelSetting setting;
    SharedEngine engines;
    PanelWindows panels(engines, setting.appearance, setting.models());
    const auto watchers = [&] { return setting.settings->property("liveWatchers").toInt(); };

    for (int opening = 0; opening < 2; ++opening) {
        panels.showReview();
        ASSERT_EQ(views().size(), 1u) << "opening " << opening;
        QQuickView* view = views().front();
        EXPECT_EQ(view->status(), QQuickView::Ready);
        EXPECT_EQ(watchers(), 1) << "the open panel watches the service closely";
        EXPECT_EQ(view->engine(), engines.engine());
        view->close();
        settleDeletions();
        EXPECT_TRUE(views().empty()) << "closed: released";
        EXPECT_EQ(watchers(), 0);
        EXPECT_EQ(engines.engine(), nullptr) << "and its engine with it";
    }

    panels.toggleDropDown(QRect());
    ASSERT_EQ(views().size(), 1u);
    EXPECT_TRUE(views().front()->isVisible());
    panels.toggleDropDown(QRect());
    settleDeletions();
    EXPECT_TRUE(views().empty()) << "the drop-down closed: released";
    EXPECT_EQ(watchers(), 0);
    EXPECT_EQ(engines.engine(), nullptr);
}

// The click outside that closed the panel may be on the flame: that click does
// not open it again. Closed any other way (another window took the focus,
// Ctrl+, opened Settings), the flame's next click opens it at once.
TEST(PanelWindows, OnlyTheClickThatClosedThePanelLeavesItClosed) {
    if (tovrin::test::ranInOwnProcess()) return;
    PanelSetting setting;
    SharedEngine engines;
    PanelWindows panels(engines, setting.appearance, setting.models());
    const auto open = [] { return views().size() == 1 && views().front()->isVisible(); };

    panels.toggleDropDown(QRect());
    ASSERT_TRUE(open());
    views().front()->hide();
    settleDeletions();
    panels.toggleDropDown(QRect());
    EXPECT_TRUE(open()) << "closed by other means, the flame opens it at once";

    ASSERT_EQ(views().size(), 1u);
    QMouseEvent outside(QEvent::MouseButtonPress, QPointF(-5, -5), QPointF(-5, -5), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(views().front(), &outside);
    EXPECT_FALSE(open()) << "a press outside closes it";
    // The same click, come to the flame: at once, as its release follows the
    // press. Nothing slow goes between them: the grace is real time, and a
    // loaded machine settling the deletion first outlasted it.
    panels.toggleDropDown(QRect());
    settleDeletions();
    EXPECT_TRUE(views().empty()) << "the click that closed it opened it again";
}

// The review window is the panel at its own size, whichever it is, and follows
// as the fix button comes and goes: the footer is never cut off, and the
// window can be neither resized nor minimised.
TEST(PanelWindows, TheReviewWindowIsThePanelAtEachOfItsHeights) {
    if (tovrin::test::ranInOwnProcess()) return;
    PanelSetting setting;
    SharedEngine engines;
    PanelWindows panels(engines, setting.appearance, setting.models());

    const struct {
        const char* fixTitle;
        bool fixShown;
    } cases[] = {
        {"Open Login Items", true}, // opened at the panel's tallest
        {"", false},
        {"Install the service", true},
    };
    int heights[2] = {}; // without and with the fix button
    QQuickView* view = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixTitle);
        setting.checkup->setProperty("fixTitle", QString::fromUtf8(c.fixTitle));
        panels.showReview(); // opens it, then brings the same window forward
        QCoreApplication::processEvents();
        ASSERT_EQ(views().size(), 1u);
        view = views().front();
        QQuickItem* panel = view->rootObject();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->findChild<QQuickItem*>(QStringLiteral("fixButton"))->isVisible(), c.fixShown);
        const QSize size = view->size();
        EXPECT_EQ(size, QSize(340, qCeil(panel->implicitHeight()))) << "the panel's own width and height";
        EXPECT_EQ(view->minimumSize(), size);
        EXPECT_EQ(view->maximumSize(), size);
        const auto* footer = panel->findChild<QQuickItem*>(QStringLiteral("panelFooter"));
        ASSERT_NE(footer, nullptr);
        const QRectF shown = footer->mapRectToScene(footer->boundingRect());
        EXPECT_TRUE(QRectF(QPointF(0, 0), size).contains(shown)) << "the footer lies inside the window";
        heights[c.fixShown] = size.height();
    }
    EXPECT_GT(heights[true], heights[false]) << "the window followed the fix button";
    const Qt::WindowFlags flags = view->flags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    view->close();
    settleDeletions();
}

// The first key in a window just opened shows the focus ring: the watch of the
// keys runs from the kit's set-up, not from the first ring that asks for it.
TEST(PanelWindows, TheFirstKeyOfTheSessionShowsTheRings) {
    if (tovrin::test::ranInOwnProcess()) return;
    PanelSetting setting;
    QWindow window;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &tab);
    QQmlEngine engine;
    const int keyboard = qmlTypeId("Tovrin.Bridge", 1, 0, "Keyboard");
    const QVariant rings = engine.singletonInstance<QObject*>(keyboard)->property("rings");
    EXPECT_TRUE(rings.toBool());
}
