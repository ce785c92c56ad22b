#pragma once

#include <QQuickImageProvider>

// "image://shadow/<radius>/<blur>/<colour>[/<width>/<height>]": a rounded rectangle's soft
// shadow as a nine-patch, blurred once here instead of by an effect at each
// frame (the software renderer has no effects).
class ShadowImages : public QQuickImageProvider {
  public:
    ShadowImages();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
