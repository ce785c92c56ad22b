#pragma once

#include <QObject>

// Ctrl+Q in any of Tovrin's windows asks to quit, as "Quit Tovrin" does: on
// the desktop we stand in for, every window's application answers it. A
// window's own Ctrl+Q shortcut (the panel's Quit button) answers first.
class QuitKey : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

  signals:
    void pressed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
