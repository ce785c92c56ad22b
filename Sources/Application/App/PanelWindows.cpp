/*
 * Builds and shows the tray's drop-down panel and a resizable review copy of the same QML content.
 * Each is made on first use and kept from then on. makeView loads MenuContent.qml with the shared
 * models, forwards its quit and openSection signals, and keeps its background in step with the
 * appearance's dark mode. The drop-down is a popup that closes on a press outside it or on losing
 * activation. The time of each hide is kept so toggleDropDown can ignore the tray click that
 * caused it, and the position comes from dropDownOrigin, given the icon rectangle and the screen's
 * available area.
 */
#include "App/PanelWindows.hpp"

#include "App/DockPresence.hpp"
#include "App/KitAppearance.hpp"
#include "Logic/Panel/DropDownPlace.hpp"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <cstdio>

namespace {

// A click on the tray icon that closed the open panel (the click outside it)
// must not open it again at once.
constexpr qint64 reopenGraceMs = 300;

} // namespace

PanelWindows::PanelWindows(QQmlEngine& engine, const KitAppearance& appearance, QVariantMap models)
    : engine_(engine), appearance_(appearance), models_(std::move(models)) {}

PanelWindows::~PanelWindows() = default;

std::unique_ptr<QQuickView> PanelWindows::makeView(bool review) {
    auto view = std::make_unique<QQuickView>(&engine_, nullptr);
    view->setInitialProperties(models_);
    view->setSource(QUrl(QStringLiteral("qrc:/panel/MenuContent.qml")));
    // On load errors each one is printed and the view is returned unconnected and unstyled, so
    // callers still get a view to keep.
    if (view->status() != QQuickView::Ready) {
        for (const auto& error : view->errors())
            std::fprintf(stderr, "Tovrin: %s\n", qPrintable(error.toString()));
        return view;
    }
    connect(view->rootObject(), SIGNAL(quit()), this, SIGNAL(quitRequested()));
    connect(view->rootObject(), SIGNAL(openSection(QString)), this, SIGNAL(sectionRequested(QString)));
    QQuickView* raw = view.get();
    // Capturing raw is bounded by the connection's context, the view itself, which drops the
    // connection when the view goes.
    const auto paint = [this, raw] { raw->setColor(appearance_.screenColour()); };
    paint();
    connect(&appearance_, &KitAppearance::darkChanged, raw, paint);
    if (review) {
        view->setTitle(QStringLiteral("Panel (review)"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(360, 420);
    } else {
        view->setFlags(Qt::Popup | Qt::FramelessWindowHint);
        // The window takes the root item's size, which toggleDropDown reads back as the panel's
        // width and height when placing it.
        view->setResizeMode(QQuickView::SizeViewToRootObject);
        view->installEventFilter(this);
        connect(raw, &QWindow::visibleChanged, this, [this](bool visible) {
            // The grace timer restarts on every hide, whichever way it came about.
            if (!visible) sinceHidden_.start();
        });
        // Another window taking the focus closes the panel, as a click outside does.
        connect(raw, &QWindow::activeChanged, this, [raw] {
            if (!raw->isActive() && raw->isVisible()) raw->hide();
        });
    }
    return view;
}

void PanelWindows::toggleDropDown(const QRect& icon) {
    if (!dropDown_) dropDown_ = makeView(false);
    if (dropDown_->isVisible()) {
        dropDown_->hide();
        return;
    }
    // Example: a tray click while the panel is open reaches eventFilter first, which hides the
    // panel; the tray's toggle then arrives within 300 ms and returns here instead of reopening
    // it.
    if (sinceHidden_.isValid() && sinceHidden_.elapsed() < reopenGraceMs) return;
    // An invalid rectangle means no icon position is known: the primary screen is used and
    // dropDownOrigin gets no icon rectangle.
    const QScreen* screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    std::optional<app::ScreenRect> iconRect;
    if (icon.isValid()) iconRect = app::ScreenRect{icon.x(), icon.y(), icon.width(), icon.height()};
    const auto origin = app::dropDownOrigin(iconRect, {area.x(), area.y(), area.width(), area.height()},
                                            dropDown_->width(), dropDown_->height());
    dropDown_->setPosition(origin.x, origin.y);
    dropDown_->show();
    dropDown_->requestActivate();
    // Grabbing the mouse after showing is what routes presses outside the panel to the event
    // filter below.
    dropDown_->setMouseGrabEnabled(true);
}

bool PanelWindows::eventFilter(QObject* watched, QEvent* event) {
    // The panel holds the pointer while open, so a press anywhere else comes
    // here first: it closes the panel and goes no further.
    if (dropDown_ && watched == dropDown_.get() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // The press position is in window coordinates, so the panel's own area runs from (0, 0) to
        // its size.
        if (!QRectF(QPointF(0, 0), dropDown_->size()).contains(press->position())) {
            dropDown_->hide();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PanelWindows::showReview() {
    if (!review_) review_ = makeView(true);
    review_->show();
    review_->raise();
    review_->requestActivate();
    DockPresence::update();
}
