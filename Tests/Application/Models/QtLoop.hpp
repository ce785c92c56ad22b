#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <functional>

// A real Qt event loop for the models under test.
class QtLoop {
  public:
    QtLoop() : app_(argc_, argv_) {}

    // Runs the event loop until `holds` is true or `bound` (real time) has passed.
    static bool waitUntil(const std::function<bool()>& holds,
                          std::chrono::milliseconds bound = std::chrono::seconds(20)) {
        QElapsedTimer clock;
        clock.start();
        while (!holds()) {
            if (clock.elapsed() > bound.count()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        }
        return true;
    }

  private:
    int argc_ = 1;
    char name_[12] = "model-tests";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication app_;
};
