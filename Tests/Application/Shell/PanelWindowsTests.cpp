// The panel's windows are built when they open and released when they close.
#include "App/KitAppearance.hpp"
#include "App/PanelWindows.hpp"
#include "App/SharedEngine.hpp"
#include "App/UiSetup.hpp"
#include "SettleDeletions.hpp"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

std::vector<QQuickView*> views() {
    std::vector<QQuickView*> found;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* view = qobject_cast<QQuickView*>(window)) found.push_back(view);
    return found;
}

} // namespace

TEST(PanelWindows, AClosedPanelKeepsNoViewAndLeavesTheLiveWatchers) {
    int argc = 1;
    char name[] = "shell-tests";
    char* argv[] = {name, nullptr};
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    KitAppearance appearance;
    ui::registerTypes(appearance);
    QQmlEngine fixtures;
    const auto fixture = [&](const char* file) {
        QQmlComponent component(&fixtures, QUrl::fromLocalFile(QStringLiteral(TOVRIN_FIXTURES "/") + file));
        QObject* made = component.create();
        EXPECT_NE(made, nullptr) << file << qPrintable(component.errorString());
        return std::unique_ptr<QObject>(made);
    };
    const auto settings = fixture("FixtureSettings.qml");
    const auto battery = fixture("FixtureBattery.qml");
    const auto lock = fixture("FixtureLock.qml");
    SharedEngine engines;
    PanelWindows panels(engines, appearance,
                        {{"battery", QVariant::fromValue(battery.get())},
                         {"settings", QVariant::fromValue(settings.get())},
                         {"lock", QVariant::fromValue(lock.get())},
                         {"appVersion", QStringLiteral("0.9.9")}});
    const auto watchers = [&] { return settings->property("liveWatchers").toInt(); };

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
