/*
 * Decides light or dark from the lightness of the application palette's window colour, once when
 * built and again on each application palette change its filter sees; the two colour getters pick
 * their pair from that one flag.
 */
#include "App/Kit/KitAppearance.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

KitAppearance::KitAppearance(QObject* parent) : QObject(parent) {
    dark_ = isDark(QGuiApplication::palette().color(QPalette::Window));
    qApp->installEventFilter(this);
}

bool KitAppearance::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) follow();
    return QObject::eventFilter(watched, event);
}

void KitAppearance::follow() {
    const bool dark = isDark(QGuiApplication::palette().color(QPalette::Window));
    // A palette change that stays on the same side of the lightness threshold emits nothing, so
    // QML bindings to `dark` are not woken.
    if (dark == dark_) return;
    dark_ = dark;
    emit darkChanged();
}

QColor KitAppearance::bgColour() const {
    return dark_ ? QColor(0x0E, 0x10, 0x12) : QColor(0xE6, 0xE8, 0xEA);
}

QColor KitAppearance::screenColour() const {
    return dark_ ? QColor(0x17, 0x19, 0x1C) : QColor(0xF7, 0xF8, 0xF8);
}
