/*
 * Filters key presses on windows: Ctrl with exactly Q, comma or W is consumed, Q and comma as
 * signals and W by closing the window the event was sent to; everything else passes on.
 */
#include "App/Shell/WindowKeys.hpp"

#include <QKeyEvent>
#include <QWindow>

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::ControlModifier) {
            switch (key->key()) {
            case Qt::Key_Q:
                emit quitAsked();
                return true;
            case Qt::Key_Comma:
                emit settingsAsked();
                return true;
            case Qt::Key_W:
                // The cast holds because isWindowType was checked above.
                static_cast<QWindow*>(watched)->close();
                return true;
            default:
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
