#pragma once

#include <QObject>
#include <csignal>
#include <iterator>
#include <memory>

class QSocketNotifier;

namespace platform {

// SIGTERM, SIGINT and SIGHUP, each a request to quit, delivered as `received`
// on the thread that made this object: the handler only writes the signal's
// number to a socket pair, which a notifier reads in the event loop, so that
// whatever quitting does runs there and never inside the handler. One at a
// time per process; the handlers that were there before come back when it goes.
class QuitSignals : public QObject {
    Q_OBJECT
  public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    static constexpr int numbers[] = {SIGTERM, SIGINT, SIGHUP};

  signals:
    void received(int number);

  private:
    void drain();

    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction before_[std::size(numbers)] = {};
};

} // namespace platform
