/*
 * Bridges QML to the system clipboard: copy clears it and then sets plain text, and text reads it
 * back.
 */
#include "App/Desktop/Clipboard.hpp"

#include <QClipboard>
#include <QGuiApplication>

void Clipboard::copy(const QString& text) {
    QClipboard* board = QGuiApplication::clipboard();
    board->clear();
    board->setText(text);
}

QString Clipboard::text() {
    return QGuiApplication::clipboard()->text();
}
