/*
 * Holds the flame mark's two outlines as fixed cubic curves on a 24-unit grid and writes them out
 * as SVG path data. place maps each grid point into a rectangle, and svgPath takes an outline's
 * start and its counted segments through it, closing the path.
 */
#include "Logic/Kit/Flame.hpp"

namespace app::Flame {

const Outline& outer() {
    static const Outline outline{{12, 2},
                                 {{{{13.5, 6}, {18.5, 8}, {18.5, 13.5}},
                                   {{18.5, 18.4}, {15.6, 22}, {12, 22}},
                                   {{8.4, 22}, {5.5, 18.7}, {5.5, 14.5}},
                                   {{5.5, 11.5}, {7.5, 10.5}, {9, 8.5}},
                                   {{11.5, 6}, {10.7, 5}, {12, 2}}}},
                                 5};
    return outline;
}

const Outline& inner() {
    static const Outline outline{{12.5, 11},
                                 {{{{14.5, 13}, {15, 15}, {15, 17}},
                                   {{15, 19}, {12.5, 19.2}, {11, 18.5}},
                                   {{9.8, 17.8}, {10, 15.5}, {11, 14}},
                                   {{11.6, 12.8}, {11.6, 12}, {12.5, 11}}}},
                                 4};
    return outline;
}

Point place(Point grid, const Rect& rect) {
    // Grid (12, 2) in a rectangle at (0, 0), 48 × 48, lands at (24, 4).
    return {rect.x + rect.width * grid.x / 24, rect.y + rect.height * grid.y / 24};
}

QString svgPath(const Outline& outline, const Rect& rect) {
    // Up to 10 significant digits, so whole numbers print bare: 24 prints as "24".
    const auto number = [](double v) { return QString::number(v, 'g', 10); };
    const auto point = [&](Point grid) {
        const auto p = place(grid, rect);
        return number(p.x) + QLatin1Char(' ') + number(p.y);
    };
    QString path = QStringLiteral("M ") + point(outline.start);
    // Stops at count, so unused slots, whose points are (0, 0), never pull the curve to the
    // rectangle's corner.
    for (int i = 0; i < outline.count; ++i) {
        const auto& s = outline.segments[static_cast<std::size_t>(i)];
        path += QStringLiteral(" C ") + point(s.control1) + QLatin1Char(' ') + point(s.control2) +
                QLatin1Char(' ') + point(s.end);
    }
    return path + QStringLiteral(" Z");
}

} // namespace app::Flame
