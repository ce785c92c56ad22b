#include "App/Windows/UpdateWindow.hpp"

#include "App/Desktop/DockPresence.hpp"
#include "App/Engine/SharedEngine.hpp"
#include "App/Kit/KitAppearance.hpp"
#include "Logic/Shell/WindowPlace.hpp"
#include "Logic/Update/UpdatePrompt.hpp"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <cstdio>

namespace {

app::ScreenRect rectOf(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace

UpdateWindow::UpdateWindow(SharedEngine& engines, const KitAppearance& appearance, QString runningVersion)
    : engines_(engines), appearance_(appearance), runningVersion_(std::move(runningVersion)) {}

UpdateWindow::~UpdateWindow() {
    // A window still open hides as it is deleted: not a close to handle.
    if (view_) view_->disconnect(this);
}

QVariantMap UpdateWindow::words(const app::UpdateItem& item, const QString& runningVersion) {
    const auto prompt = app::updatePrompt(item, runningVersion);
    return {{"title", prompt.title},
            {"body", prompt.body},
            {"note", prompt.note},
            {"downloadTitle", prompt.download},
            {"laterTitle", prompt.later}};
}

void UpdateWindow::show(const app::UpdateItem& item) {
    // The window that asked is the one the keys are in; a check of its own has none.
    QWindow* asker = QGuiApplication::focusWindow();
    if (view_ && asker == view_.get()) asker = view_->transientParent();
    // The tray's drop-down closes as another window takes the keys, as a
    // click outside closes it; as the dialog's owner it would stay on screen,
    // out of reach of the keys, once the dialog had gone.
    if (asker && DockPresence::level(*asker) >= 1) {
        asker->hide();
        asker = nullptr;
    }
    link_ = item.link;
    const auto words = UpdateWindow::words(item, runningVersion_);
    if (view_) {
        for (auto it = words.begin(); it != words.end(); ++it)
            view_->rootObject()->setProperty(it.key().toUtf8().constData(), it.value());
    } else {
        view_ = engines_.view();
        view_->setInitialProperties(words);
        view_->setSource(QUrl(QStringLiteral("qrc:/update/UpdateWindow.qml")));
        if (view_->status() != QQuickView::Ready) {
            for (const auto& error : view_->errors())
                std::fprintf(stderr, "Tovrin: %s\n", qPrintable(error.toString()));
            view_.reset();
            return;
        }
        // A dialog, so that a screen reader says so, and a window manager keeps it over its asker.
        view_->setFlags(Qt::Dialog);
        view_->setResizeMode(QQuickView::SizeViewToRootObject);
        QQuickView* raw = view_.get();
        connect(raw->rootObject(), SIGNAL(later()), raw, SLOT(close()));
        connect(raw->rootObject(), SIGNAL(download()), this, SLOT(openLink()));
        const auto paint = [this, raw] { raw->setColor(appearance_.screenColour()); };
        paint();
        connect(&appearance_, &KitAppearance::darkChanged, raw, paint);
        connect(raw, &QWindow::visibleChanged, this, [this, raw](bool visible) {
            if (!visible && view_.get() == raw) view_.release()->deleteLater();
        });
    }
    // Named by its heading, on screen and to a screen reader.
    view_->setTitle(words.value(QStringLiteral("title")).toString());
    if (!view_->isVisible()) {
        view_->setTransientParent(asker);
        const QScreen* screen = asker ? asker->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const auto owner = asker ? std::optional(rectOf(asker->frameGeometry())) : std::nullopt;
            const auto origin = app::dialogOrigin(view_->width(), view_->height(), owner,
                                                  rectOf(screen->availableGeometry()));
            view_->setPosition(origin.x, origin.y);
        }
    }
    view_->show();
    view_->raise();
    view_->requestActivate();
}

void UpdateWindow::openLink() {
    // The feed offers web links only (readAppcast); the browser does the rest.
    QDesktopServices::openUrl(link_);
    if (view_) view_->close();
}
