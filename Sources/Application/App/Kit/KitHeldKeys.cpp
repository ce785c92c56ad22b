#include "App/Kit/KitHeldKeys.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <utility>
#include <xcb/xcb.h>

namespace {

// The X modifiers a repeat's decision reads, as the toolkit names them.
int modifiersOf(std::uint16_t state) {
    int modifiers = Qt::NoModifier;
    if (state & XCB_MOD_MASK_SHIFT) modifiers |= Qt::ShiftModifier;
    if (state & XCB_MOD_MASK_CONTROL) modifiers |= Qt::ControlModifier;
    if (state & XCB_MOD_MASK_1) modifiers |= Qt::AltModifier;
    if (state & XCB_MOD_MASK_4) modifiers |= Qt::MetaModifier;
    return modifiers;
}

} // namespace

KitHeldKeys::KitHeldKeys(QObject* parent) : QObject(parent) {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application) return;
    application->installEventFilter(this);
    server_ = QGuiApplication::platformName() == QLatin1String("xcb");
    if (server_) application->installNativeEventFilter(this);
    // The keys released while another application had the keyboard.
    connect(application, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (!window) {
            held_.forget();
            serverKeys_.forget();
        }
    });
}

bool KitHeldKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS: {
        if (!serverKeys_.serverRepeats(key->detail, key->time)) return false;
        // A key not named yet was held before the application had the keyboard: nothing of it acts.
        const auto name = names_.find(key->detail);
        return name == names_.end() || !app::HeldKeys::repeatActs(name->second, modifiersOf(key->state));
    }
    case XCB_KEY_RELEASE:
        serverKeys_.released(key->detail, key->time, false);
        return false;
    default:
        return false;
    }
}

bool KitHeldKeys::pressGoesOn(const QKeyEvent& press) {
    const auto key = app::HeldKeys::identity(press.nativeScanCode(), press.key());
    const bool timed = press.nativeScanCode() != 0 && press.timestamp() != 0;
    const bool repeat = held_.repeats(key, press.timestamp(), timed, press.isAutoRepeat());
    return !repeat || app::HeldKeys::repeatActs(press.key(), press.modifiers());
}

bool KitHeldKeys::eventFilter(QObject* watched, QEvent* event) {
    // Only what reaches a window: the same press comes by again for the item it lands on.
    if (!watched->isWindowType()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        const auto& press = static_cast<const QKeyEvent&>(*event);
        if (press.nativeScanCode() != 0) names_[press.nativeScanCode()] = press.key();
        // What reaches the toolkit from the server is what the native filter let through.
        if (server_) break;
        const bool goesOn = pressGoesOn(press);
        override_ = Met{app::HeldKeys::identity(press.nativeScanCode(), press.key()), goesOn};
        if (goesOn) break;
        // Taken by no shortcut: the press comes next, and stops here too.
        event->accept();
        return true;
    }
    case QEvent::KeyPress: {
        const auto& press = static_cast<const QKeyEvent&>(*event);
        if (press.nativeScanCode() != 0) names_[press.nativeScanCode()] = press.key();
        if (server_) break;
        const auto key = app::HeldKeys::identity(press.nativeScanCode(), press.key());
        // The override just met was this press's own.
        const auto met = std::exchange(override_, std::nullopt);
        const bool goesOn = met && met->key == key ? met->goesOn : pressGoesOn(press);
        if (!goesOn) return true;
        break;
    }
    case QEvent::KeyRelease: {
        if (server_) break;
        const auto& release = static_cast<const QKeyEvent&>(*event);
        override_.reset();
        held_.released(app::HeldKeys::identity(release.nativeScanCode(), release.key()), release.timestamp(),
                       release.isAutoRepeat());
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
