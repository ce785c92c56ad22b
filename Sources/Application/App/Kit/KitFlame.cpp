/*
 * Turns the logic layer's flame outlines into QML path strings and a painted glyph. addOutline
 * places each grid point in the target rectangle and adds the outline as one closed chain of cubic
 * curves, glyphPath joins both outlines, and glyph paints that path into a square image.
 */
#include "App/Kit/KitFlame.hpp"

#include "Logic/Kit/Flame.hpp"

#include <QPainter>

namespace {

void addOutline(QPainterPath& path, const app::Flame::Outline& outline, const app::Flame::Rect& rect) {
    const auto at = [&](app::Flame::Point grid) {
        const auto p = app::Flame::place(grid, rect);
        return QPointF(p.x, p.y);
    };
    path.moveTo(at(outline.start));
    // Only the first `count` segments are drawn, each curving on from the previous segment's end
    // point.
    for (int i = 0; i < outline.count; ++i) {
        const auto& s = outline.segments[static_cast<std::size_t>(i)];
        path.cubicTo(at(s.control1), at(s.control2), at(s.end));
    }
    path.closeSubpath();
}

} // namespace

QString KitFlame::outer(qreal width, qreal height) {
    return app::Flame::svgPath(app::Flame::outer(), {0, 0, width, height});
}

QString KitFlame::inner(qreal width, qreal height) {
    return app::Flame::svgPath(app::Flame::inner(), {0, 0, width, height});
}

QPainterPath KitFlame::glyphPath(const QRectF& r) {
    const app::Flame::Rect rect{r.x(), r.y(), r.width(), r.height()};
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    addOutline(path, app::Flame::outer(), rect);
    addOutline(path, app::Flame::inner(), rect);
    return path;
}

QImage KitFlame::glyph(int side, const QColor& colour) {
    // The plain glyph is the ringed one with zero width, which skips the stroke.
    return glyph(side, colour, Qt::transparent, 0);
}

QImage KitFlame::glyph(int side, const QColor& colour, const QColor& outline, qreal width) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so everything outside the flame and inside its hole stays
    // see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = glyphPath(QRectF(0, 0, side, side));
    // Stroked twice the width on the edge, then filled over: the ring's outer half stays.
    if (width > 0 && outline.alpha() > 0) painter.strokePath(path, QPen(outline, 2 * width));
    painter.fillPath(path, colour);
    return image;
}
