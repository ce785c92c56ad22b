#include "App/Windows/PanelWindows.hpp"

#include "App/Desktop/DockPresence.hpp"
#include "App/Engine/SharedEngine.hpp"
#include "App/Kit/KitAppearance.hpp"
#include "Logic/Panel/DropDownPlace.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QtMath>
#include <cstdio>

namespace {

// A click on the tray icon that closed the open panel (the click outside it)
// must not open it again at once. Only a click: after Escape, Ctrl+, or another
// window taking the focus, the flame's next click opens it at once.
constexpr qint64 reopenGraceMs = 300;

// A window of the given size that cannot be resized. The bounds move so that
// they never cross on the way: a window manager reading them between two
// steps would size the window by nonsense.
void holdSize(QWindow& window, QSize size) {
    window.setMaximumSize(size.expandedTo(window.minimumSize()));
    window.setMinimumSize(size);
    window.setMaximumSize(size);
    window.resize(size);
}

} // namespace

PanelWindows::PanelWindows(SharedEngine& engines, const KitAppearance& appearance, QVariantMap models)
    : engines_(engines), appearance_(appearance), models_(std::move(models)) {}

PanelWindows::~PanelWindows() {
    // A view still open hides as it is deleted: not a close to handle.
    for (const auto* view : {dropDown_.get(), review_.get()})
        if (view) view->disconnect(this);
}

std::unique_ptr<QQuickView> PanelWindows::makeView(bool review) {
    auto view = engines_.view();
    view->setInitialProperties(models_);
    view->setSource(QUrl(QStringLiteral("qrc:/panel/MenuContent.qml")));
    if (view->status() != QQuickView::Ready) {
        for (const auto& error : view->errors())
            std::fprintf(stderr, "Tovrin: %s\n", qPrintable(error.toString()));
        return view;
    }
    connect(view->rootObject(), SIGNAL(quit()), this, SIGNAL(quitRequested()));
    connect(view->rootObject(), SIGNAL(openSection(QString)), this, SIGNAL(sectionRequested(QString)));
    QQuickView* raw = view.get();
    const auto paint = [this, raw] { raw->setColor(appearance_.screenColour()); };
    paint();
    connect(&appearance_, &KitAppearance::darkChanged, raw, paint);
    connect(raw, &QWindow::visibleChanged, this, [this, raw, review](bool visible) {
        if (visible) return;
        auto& kept = review ? review_ : dropDown_;
        if (kept.get() == raw) release(kept);
    });
    if (review) {
        view->setTitle(QStringLiteral("Panel (review)"));
        // Titled and closable, nothing more: a review of the panel as it drops.
        view->setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
        // The panel's own size, followed as the fix button comes and goes, and
        // not the user's to change.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        QQuickItem* root = view->rootObject();
        const auto hold = [raw, root] {
            holdSize(*raw, QSize(qCeil(root->implicitWidth()), qCeil(root->implicitHeight())));
        };
        hold();
        connect(root, &QQuickItem::implicitWidthChanged, raw, hold);
        connect(root, &QQuickItem::implicitHeightChanged, raw, hold);
    } else {
        // Unmanaged like a pop-up, but not one: Qt leaves pop-ups out of the
        // application's accessibility tree, and a screen reader would find no panel.
        // Said unmanaged outright, Qt takes the keyboard focus for it itself; else
        // it asks the window manager, which ignores a window it does not manage,
        // and the panel's shortcuts went to whatever window had the focus.
        view->setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        view->setResizeMode(QQuickView::SizeViewToRootObject);
        view->installEventFilter(this);
        // Another window taking the focus closes the panel, as a click outside does.
        connect(raw, &QWindow::activeChanged, this, [raw] {
            if (!raw->isActive() && raw->isVisible()) raw->hide();
        });
    }
    return view;
}

// Deleted once the event that hid it has been handled; the engine lets go of
// what the view alone used, or goes with it.
void PanelWindows::release(std::unique_ptr<QQuickView>& view) {
    view.release()->deleteLater();
}

void PanelWindows::toggleDropDown(const QRect& icon) {
    if (dropDown_ && dropDown_->isVisible()) {
        dropDown_->hide();
        return;
    }
    if (sinceClosingClick_.isValid() && sinceClosingClick_.elapsed() < reopenGraceMs) return;
    if (!dropDown_) dropDown_ = makeView(false);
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
    dropDown_->setMouseGrabEnabled(true);
}

bool PanelWindows::eventFilter(QObject* watched, QEvent* event) {
    // The panel holds the pointer while open, so a press anywhere else comes
    // here first: it closes the panel and goes no further.
    if (dropDown_ && watched == dropDown_.get() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (!QRectF(QPointF(0, 0), dropDown_->size()).contains(press->position())) {
            dropDown_->hide();
            sinceClosingClick_.start();
            return true;
        }
    }
    // Escape closes it, as it closes a menu dropped from a panel of the desktop.
    // No click closed it, so the flame's next click opens it again at once.
    if (dropDown_ && watched == dropDown_.get() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        dropDown_->hide();
        return true;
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
