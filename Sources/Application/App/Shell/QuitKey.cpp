/*
 * Turns a key press of plain Ctrl+Q on any window into pressed() and consumes it; every other
 * event passes on unchanged.
 */
#include "App/Shell/QuitKey.hpp"

#include <QKeyEvent>

bool QuitKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Exact equality: Ctrl+Shift+Q and other combinations are not taken.
        if (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier) {
            emit pressed();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
