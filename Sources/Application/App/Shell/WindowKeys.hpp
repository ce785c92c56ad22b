#pragma once

#include <QObject>

// The keys every one of Tovrin's windows answers, as a Mac application's
// windows do: Ctrl+Q asks to quit, as "Quit Tovrin" does; Ctrl+, asks for
// Settings; Ctrl+W closes the window that has the keyboard. A window's own
// shortcut for one of them (the panel's Quit and Settings buttons) answers first.
class WindowKeys : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

  signals:
    void quitAsked();
    void settingsAsked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
