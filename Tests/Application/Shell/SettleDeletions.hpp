#pragma once

#include <QCoreApplication>
#include <QEvent>

// What a closed window set going has gone: the window, then the shared
// engine it was the last to use, each deleted later than the one before.
inline void settleDeletions() {
    for (int step = 0; step < 3; ++step) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
