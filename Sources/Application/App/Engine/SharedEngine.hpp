#pragma once

#include <QObject>
#include <memory>

class QQmlEngine;
class QQuickView;

// The QML engine the application's windows draw on. It is made when the
// first of them is built and deleted once the last is gone, with the types it
// compiled, its caches and its script heap; the heap it freed then goes back
// to the system. A tray that is not looked at keeps no engine at all.
class SharedEngine : public QObject {
    Q_OBJECT
  public:
    SharedEngine();
    ~SharedEngine() override;

    // A new view on the engine, which gives the keys to its first control as it
    // opens; the engine lives at least as long as the view.
    std::unique_ptr<QQuickView> view();
    // Nil while no view exists.
    QQmlEngine* engine() const { return engine_.get(); }

  private:
    void viewGone();

    std::unique_ptr<QQmlEngine> engine_;
    int views_ = 0;
};
