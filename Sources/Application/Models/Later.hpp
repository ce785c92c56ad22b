#pragma once

#include <QFuture>
#include <QObject>

namespace app {

// A future that finishes after `macSeconds` of the Mac's time, on `context`'s
// thread; it is cancelled if `context` goes first.
QFuture<void> after(QObject* context, double macSeconds);

} // namespace app
