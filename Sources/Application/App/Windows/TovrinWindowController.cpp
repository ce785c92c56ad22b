#include "App/Windows/TovrinWindowController.hpp"

#include "App/Desktop/DockPresence.hpp"
#include "App/Engine/SharedEngine.hpp"
#include "App/Kit/KitAppearance.hpp"
#include "App/Windows/PanelWindows.hpp"
#include "App/Windows/WindowModels.hpp"
#include "Logic/Shell/WindowPlace.hpp"
#include "Models/UserDefaults.hpp"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <cstdio>
#include <vector>

namespace place = app::mainwindow;

namespace {

const QString frameKey = QStringLiteral("TovrinMainWindow");

app::ScreenRect rectOf(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace

TovrinWindowController::TovrinWindowController(SharedEngine& engines, const KitAppearance& appearance,
                                               QVariantMap pages, WindowModels& models, PanelWindows& panels)
    : engines_(engines), appearance_(appearance), pages_(std::move(pages)), models_(models), panels_(panels) {
    pages_.insert(QStringLiteral("route"), QVariant::fromValue(static_cast<QObject*>(&route_)));
    // The panel's footer and fix button lead here.
    connect(&panels_, &PanelWindows::sectionRequested, this,
            [this](const QString& section) { show(app::appSection(section.toStdString())); });
    connect(&route_, &Route::sectionChanged, this, [this] {
        if (window_) window_->setTitle(route_.title());
    });
    // A window still open when the application quits keeps its frame too.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (window_ && window_->isVisible()) saveFrame();
    });
}

TovrinWindowController::~TovrinWindowController() {
    // A window still open hides as it is deleted: not a close to handle.
    if (window_) window_->disconnect(this);
}

void TovrinWindowController::show(std::optional<app::AppSection> section) {
    closeMenuBarPanel();
    if (!window_) build();
    models_.checkForUpdatesIfAutomatic();
    models_.loadSettings();
    if (!windowIsLive_) {
        windowIsLive_ = true;
        models_.joinLive();
    }
    models_.refreshStatus();
    models_.refreshLoginItem();
    models_.refreshHistory();
    models_.setHistoryLive(true);
    historyLive_ = true;
    route_.setSection(section.value_or(route_.section()));
    if (QObject* root = window_->rootObject()) root->setProperty("pageShown", true);
    window_->setTitle(route_.title());
    window_->setWindowStates(window_->windowStates() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->requestActivate();
    DockPresence::update();
}

void TovrinWindowController::showPanelForReview() {
    panels_.showReview();
}

void TovrinWindowController::closeMenuBarPanel() {
    // The drop-down, and anything else of ours floating above ordinary
    // windows (the arrival animation); onboarding and the review window stay.
    for (QWindow* other : QGuiApplication::topLevelWindows())
        if (other->isVisible() && DockPresence::level(*other) >= 1 && other != window_.get()) other->hide();
}

void TovrinWindowController::build() {
    window_ = engines_.view();
    QQuickView* view = window_.get();
    view->setTitle(QStringLiteral("Tovrin"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setMinimumSize(QSize(place::minWidth, place::minHeight));
    const auto paint = [this, view] { view->setColor(appearance_.bgColour()); };
    paint();
    connect(&appearance_, &KitAppearance::darkChanged, view, paint);

    std::vector<app::ScreenRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(rectOf(screen->availableGeometry()));
    const QScreen* primary = QGuiApplication::primaryScreen();
    const auto saved = place::parseFrame(app::userDefaults()->value(frameKey).toString());
    const auto frame =
        place::placeFrame(saved, screens, primary ? rectOf(primary->availableGeometry()) : app::ScreenRect{});
    view->setGeometry(frame.x, frame.y, frame.width, frame.height);

    // The page comes once `show` has chosen the section, not before.
    QVariantMap properties = pages_;
    properties.insert(QStringLiteral("pageShown"), false);
    view->setInitialProperties(properties);
    view->setSource(QUrl(QStringLiteral("qrc:/shell/AppWindowView.qml")));
    if (view->status() != QQuickView::Ready)
        for (const auto& error : view->errors())
            std::fprintf(stderr, "Tovrin: %s\n", qPrintable(error.toString()));
    else
        connect(view->rootObject(), SIGNAL(runSetupAgain()), this, SIGNAL(runSetupAgain()));
    // Closing by the window manager hides it as well; both end here.
    connect(view, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible) closed();
    });
}

void TovrinWindowController::closed() {
    saveFrame();
    // Deleted once the hiding is handled; the engine lets go of what the
    // window used, or goes with it.
    window_.release()->deleteLater();
    if (windowIsLive_) {
        windowIsLive_ = false;
        models_.leaveLive();
    }
    if (historyLive_) {
        historyLive_ = false;
        models_.setHistoryLive(false);
    }
    DockPresence::update();
}

void TovrinWindowController::saveFrame() {
    const QRect frame = window_->geometry();
    if (frame.isEmpty()) return;
    const QString text = place::frameText(rectOf(frame));
    auto defaults = app::userDefaults();
    if (defaults->value(frameKey).toString() != text) defaults->setValue(frameKey, text);
}
