#pragma once

#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// `Flame` in QML: the flame outlines as path data for a rectangle; and the
// tray glyph, the outer flame with the inner one cut out of it.
class KitFlame : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    Q_INVOKABLE static QString outer(qreal width, qreal height);
    Q_INVOKABLE static QString inner(qreal width, qreal height);

    // Both outlines in one path filled even-odd, so the inner flame is a hole.
    static QPainterPath glyphPath(const QRectF& rect);
    static QImage glyph(int side, const QColor& colour);
    // The glyph ringed by `outline`, `width` pixels wide across the edge (and the hole's).
    static QImage glyph(int side, const QColor& colour, const QColor& outline, qreal width);
};
