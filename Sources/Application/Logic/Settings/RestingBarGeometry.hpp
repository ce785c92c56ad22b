#pragma once

#include <optional>

// The Settings page's limit bar as numbers. Its scale runs from 20 to 100 %,
// the bar is inset 5 on each side so the 10 wide knob is centred on its place,
// and a drag maps the pointer onto that inner width. The limit and the resting
// range come from config.json as any int (the limit here as a double, as the
// bar moves it): the limit is bounded before any subtraction, so every stored
// pair draws.
namespace app::RestingBar {

inline constexpr double inset = 5;         // the knob's half width
inline constexpr double hatchStart = 0.75; // the 80 % mark on a 20 … 100 scale

// max(w − 10, 1): the bar's own width inside the area offered.
double innerWidth(double areaWidth);

// Where on the scale the knob stands, 0 … 1 (0 below 20 and for a non-number).
double knobFraction(double limit);

// The point where topping up starts: the whole limit minus the range, in a
// long long, where no stored pair overflows.
long long topUpPoint(double limit, int rest);

struct Bar {
    double inner = 1;     // W
    double knobX = 0;     // the knob's leading edge, from the bar's start
    double fillWidth = 0; // from the leading edge to the top-up point
    double bandStart = 0; // the resting band, up to the knob
    double bandWidth = 0;
    double hatchX = 0;
};
Bar bar(double areaWidth, double limit, int rest);

// The "rest" marker's centre on a label row `rowWidth` wide, under the middle
// of the band and never closer than 36 to the leading end or 40 to the trailing one.
double markerX(double rowWidth, double limit, int rest);

// The limit a pointer at x of the bar area asks for; nothing for a position
// that is not a number.
std::optional<int> limitAt(double x, double areaWidth);

// The value a screen reader reads: "80 %", not localized.
long long wholeLimit(double limit);

} // namespace app::RestingBar
