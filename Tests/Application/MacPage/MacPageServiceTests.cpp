// The This Mac page's removal with the real charge service on the simulated
// Mac: "Remove and erase data" asks first; Cancel leaves everything as it was,
// "Erase everything" leaves a Mac that charges as macOS would and no trace of
// the service.
#include "App/Engine/UiSetup.hpp"
#include "App/Kit/KitAppearance.hpp"
#include "Integration/ChargeService.hpp"
#include "Models/AppBundle.hpp"
#include "Models/ChargeSettings.hpp"
#include "QtLoop.hpp"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using Json = nlohmann::json;
using tovrin::test::MacSim;
namespace fs = std::filesystem;

namespace {

// The launch service's jobs of the charge service.
std::size_t jobs(MacSim& mac) {
    std::size_t n = 0;
    for (const auto& j : mac.request({{"op", "launch.list"}}).value("jobs", Json::array()))
        if (j["label"] == "com.tovrin.daemon") ++n;
    return n;
}

// The page as the main window shows it, over the real settings model, tall
// enough that nothing needs scrolling.
class PageWindow {
  public:
    explicit PageWindow(app::ChargeSettings& settings) {
        ui::install(*view_.engine());
        view_.setResizeMode(QQuickView::SizeRootObjectToView);
        view_.resize(844, 1600);
        view_.setInitialProperties({{"settings", QVariant::fromValue<QObject*>(&settings)}});
        view_.setSource(QUrl(QStringLiteral("qrc:/mac/MacPage.qml")));
        view_.show();
        exposed_ = QTest::qWaitForWindowExposed(&view_);
    }
    bool ready() const { return exposed_ && view_.status() == QQuickView::Ready && view_.rootObject(); }
    QObject* page() const { return view_.rootObject(); }

    QQuickItem* item(const char* name) const {
        if (auto* found = page()->findChild<QQuickItem*>(QLatin1String(name))) return found;
        // The confirmation's buttons live in its popup.
        auto* popup = page()->findChild<QObject*>(QStringLiteral("confirmation"));
        auto* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
        return content ? content->findChild<QQuickItem*>(QLatin1String(name)) : nullptr;
    }
    // A person's click in the middle of the named control, once the page has
    // laid out and drawn what changed.
    bool click(const char* name) {
        QSignalSpy drawn(&view_, &QQuickWindow::frameSwapped);
        view_.update();
        if (!drawn.wait(10000)) return false;
        QQuickItem* target = item(name);
        if (!target || !target->isVisible()) return false;
        const QPointF middle = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&view_, Qt::LeftButton, {}, middle.toPoint());
        return true;
    }

  private:
    QQuickView view_;
    bool exposed_ = false;
};

class Gui {
  public:
    Gui() : app_(argc_, argv_) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ui::registerTypes(appearance_);
    }

  private:
    int argc_ = 1;
    char name_[14] = "mac-page-test";
    char* argv_[2] = {name_, nullptr};
    QGuiApplication app_;
    KitAppearance appearance_;
};

} // namespace

TEST(MacPageService, EraseHappensOnlyAfterTheConfirmationAndLeavesMacOSInCharge) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MacSim mac("single-key", 60, {"--percent", "75"});
    ASSERT_TRUE(mac.running()) << mac.error();
    Gui gui;
    app::bundle::setPathForTesting(TOVRIN_BUNDLE_DIR);
    // Above the limit with forced discharge: the service cuts the adapter and drives the light.
    ChargeService::writeConfig({{"limit", 60}, {"discharge", true}, {"led", true}});
    app::ChargeSettings settings;
    settings.beginLive();
    settings.installService();
    ASSERT_TRUE(mac.ok({{"op", "launch.approve"}}));
    ChargeService daemon(mac);
    ASSERT_TRUE(QtLoop::waitUntil([&] { return settings.serviceState() == app::ServiceState::running; },
                                  std::chrono::seconds(30)))
        << daemon.diagnosis();
    ASSERT_TRUE(daemon.waitFor([](const Json& s, const Json& m) {
        return s.value("state", "") == "discharge" && m["adapter"]["cut"] == true;
    })) << daemon.diagnosis();

    PageWindow window(settings);
    ASSERT_TRUE(window.ready());
    window.item("troubleshooting")->setProperty("open", true);

    // Asked, then cancelled: nothing is removed.
    ASSERT_TRUE(window.click("removeAndErase"));
    ASSERT_TRUE(QtLoop::waitUntil(
        [&] { return window.item("cancelErase") && window.item("cancelErase")->isVisible(); }));
    EXPECT_EQ(ChargeService::count(ChargeService::log(), "data purge requested"), 0);
    ASSERT_TRUE(window.click("cancelErase"));
    ASSERT_TRUE(QtLoop::waitUntil([&] { return !window.page()->property("confirmingPurge").toBool(); }));
    // A full round of the status poll after it: still running, still everything there.
    QSignalSpy polls(&settings, &app::ChargeSettings::statusRefreshed);
    ASSERT_TRUE(QtLoop::waitUntil([&] { return polls.count() >= 2; }));
    EXPECT_EQ(settings.serviceState(), app::ServiceState::running);
    EXPECT_EQ(jobs(mac), 1u);
    EXPECT_TRUE(fs::exists(ChargeService::dataDir() / "config.json"));
    EXPECT_EQ(mac.status()["adapter"]["cut"], true);
    EXPECT_EQ(ChargeService::count(ChargeService::log(), "data purge requested"), 0);

    // Asked again, and erased.
    ASSERT_TRUE(window.click("removeAndErase"));
    ASSERT_TRUE(QtLoop::waitUntil(
        [&] { return window.item("eraseEverything") && window.item("eraseEverything")->isVisible(); }));
    ASSERT_TRUE(window.click("eraseEverything"));
    ASSERT_TRUE(QtLoop::waitUntil([&] { return settings.serviceState() == app::ServiceState::notInstalled; },
                                  std::chrono::seconds(30)))
        << daemon.diagnosis();
    EXPECT_EQ(settings.serviceError(), std::nullopt);
    EXPECT_TRUE(mac.waitFor([](const Json& m) {
        return m["keys"].value("CHTE", "") == "00000000" && m["adapter"]["cut"] == false &&
               m["adapter"]["plugged"] == true && m["light"] == 0;
    })) << mac.status().dump();
    EXPECT_EQ(jobs(mac), 0u);
    EXPECT_FALSE(fs::exists(ChargeService::dataDir())) << [] {
        std::string left;
        for (const auto& entry : fs::recursive_directory_iterator(ChargeService::dataDir()))
            left += entry.path().string() + "\n";
        return left;
    }() << daemon.diagnosis();
    // The removal row goes with the registration.
    EXPECT_FALSE(window.item("removalRow")->isVisible());
}
