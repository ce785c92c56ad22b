#include "App/Engine/SharedEngine.hpp"

#include "App/Engine/UiSetup.hpp"
#include "App/Windows/OpeningFocus.hpp"

#include <QQmlEngine>
#include <QQuickView>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Freed heap stays with the allocator unless it is asked to give it back
// (megabytes after a window on this engine was let go).
void returnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

SharedEngine::SharedEngine() = default;

SharedEngine::~SharedEngine() = default;

std::unique_ptr<QQuickView> SharedEngine::view() {
    if (!engine_) {
        engine_ = std::make_unique<QQmlEngine>();
        ui::install(*engine_);
    }
    auto view = std::make_unique<QQuickView>(engine_.get(), nullptr);
    ui::focusOnOpening(*view);
    ++views_;
    connect(view.get(), &QObject::destroyed, this, [this] {
        // Not from inside the view's destructor: what it deleted later goes first.
        QMetaObject::invokeMethod(this, &SharedEngine::viewGone, Qt::QueuedConnection);
    });
    return view;
}

void SharedEngine::viewGone() {
    if (--views_ > 0) {
        // Another window still draws on it: only what the gone one alone used.
        engine_->collectGarbage();
        engine_->trimComponentCache();
        returnFreedMemory();
        return;
    }
    QQmlEngine* gone = engine_.release();
    connect(gone, &QObject::destroyed, this, [this] {
        // Its type loader and caches go after this signal, with its private part.
        QMetaObject::invokeMethod(this, &returnFreedMemory, Qt::QueuedConnection);
    });
    gone->deleteLater();
}
