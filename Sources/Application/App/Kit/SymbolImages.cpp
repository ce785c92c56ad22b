/*
 * Serves tinted SVG symbols from ":/symbols": the id is a name, optionally followed by '?' and one
 * or two comma-separated colours. The file's paths are given the first colour, rendered at the
 * requested size (24 by 24 when none is given), and with two colours recoloured by a left-to-right
 * gradient.
 */
#include "App/Kit/SymbolImages.hpp"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>
#include <QtDebug>

SymbolImages::SymbolImages() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SymbolImages::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const qsizetype mark = id.indexOf(QLatin1Char('?'));
    // Without '?' the mark is -1, left(-1) yields the whole id and the colour falls back to black.
    const QString name = id.left(mark);
    // One colour, or two: a gradient from the leading to the trailing edge.
    const QStringList colours =
        (mark < 0 ? QStringLiteral("black") : id.mid(mark + 1)).split(QLatin1Char(','));
    const QColor colour(colours.first());
    const QSize side = requestedSize.isValid() ? requestedSize : QSize(24, 24);

    QImage image(side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The size is set before loading, so a missing symbol still yields a transparent image of the
    // asked size.
    if (size) *size = side;

    QFile file(QStringLiteral(":/symbols/") + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("symbol %s is not in the symbol table", qPrintable(name));
        return image;
    }
    // The set's paths carry no fill of their own: paint them in the colour asked.
    QByteArray svg = file.readAll();
    // The fill carries only RGB; the colour's alpha is applied below as painter opacity.
    svg.replace("<path ", "<path fill=\"" + colour.name(QColor::HexRgb).toLatin1() + "\" ");
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    painter.setOpacity(colour.alphaF());
    renderer.render(&painter, QRectF(QPointF(0, 0), side));
    if (colours.size() == 2) {
        QLinearGradient gradient(0, 0, side.width(), 0);
        gradient.setColorAt(0, colour);
        gradient.setColorAt(1, QColor(colours.last()));
        // SourceIn keeps the rendered shape's coverage and replaces its colour with the gradient
        // running from the first colour to the second.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRect(QPoint(0, 0), side), gradient);
    }
    return image;
}
