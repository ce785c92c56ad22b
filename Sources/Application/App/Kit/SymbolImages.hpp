#pragma once

#include <QQuickImageProvider>

// "image://symbol/<name>?<colour>": a symbol of the bundled set, looked up by
// the system-symbol name the pages use, drawn in one colour at the size asked.
class SymbolImages : public QQuickImageProvider {
  public:
    SymbolImages();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
