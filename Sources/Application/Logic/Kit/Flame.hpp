#pragma once

#include <QString>
#include <array>

// The flame mark: an outer and an inner outline of cubic curves on a 24 × 24
// grid (y down, the tip at the top), scaled into any rectangle.
namespace app::Flame {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Cubic {
    Point control1;
    Point control2;
    Point end;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct Outline {
    Point start;
    std::array<Cubic, 5> segments;
    int count = 0; // segments in use
};

const Outline& outer();
const Outline& inner();

// A grid point in the rectangle: (x + width · gx / 24, y + height · gy / 24).
Point place(Point grid, const Rect& rect);

// The outline as SVG path data ("M … C … Z") in the rectangle.
QString svgPath(const Outline& outline, const Rect& rect);

} // namespace app::Flame
