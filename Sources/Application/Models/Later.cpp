/*
 * Turns a span of the Mac's time into a QFuture, which a single-shot timer on the context's thread
 * finishes.
 */
#include "Models/Later.hpp"

#include "Models/MacTime.hpp"

#include <QPromise>
#include <QTimer>
#include <memory>

namespace app {

QFuture<void> after(QObject* context, double macSeconds) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto future = promise->future();
    QTimer::singleShot(timerInterval(macSeconds), context, [promise] { promise->finish(); });
    return future;
}

} // namespace app
