#pragma once

#include <QObject>
#include <QString>

// `Clipboard` in QML: puts a line the user is to paste elsewhere (a Terminal
// command) on the system clipboard as plain text, replacing what was there.
class Clipboard : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    Q_INVOKABLE static void copy(const QString& text);
    // What the clipboard holds as plain text (the tests read it back).
    Q_INVOKABLE static QString text();
};
