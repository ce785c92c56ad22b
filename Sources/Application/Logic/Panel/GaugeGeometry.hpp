#pragma once

#include <optional>

// The panel's charge gauge as numbers: where the fill, the over-limit segment
// and the knob go on a bar w wide, and which limit a press at x asks for.
// Every input may come from a file or a drag: out-of-range, huge and
// non-finite values land on the gauge's bounds, never in undefined arithmetic.
namespace app::Gauge {

inline constexpr int lowest = 20; // the lowest limit the gauge sets
inline constexpr int highest = 100;
inline constexpr double knobWidth = 8;
inline constexpr double hatchStart = 0.8; // the band over 80 … 100 %

// min(max(charge, 0), 100) / 100
double chargeFraction(double charge);

// min(limit, 100) / 100 from 20 up, 0.2 below it and for a value that is not a number.
double limitFraction(double limit);

struct Bar {
    double fill = 0;      // the gradient, from the leading edge, never past the limit
    double overStart = 0; // the charge above the limit, translucent
    double overWidth = 0; // 0 when the charge is at or under the limit
    double knobX = 0;     // the knob's leading edge, kept inside the bar
};
Bar bar(double width, double charge, double limit);

// The limit a pointer at x on a bar w wide asks for: the nearest whole
// percent (halves away from zero) within 20 … 100; nothing while the bar has
// no width yet.
std::optional<int> limitAt(double x, double width);

// The limit `step` points from `limit` (0: the limit itself, as a screen
// reader sets it), the nearest whole percent within 20 … 100.
int stepped(double limit, int step);

// The limit as its whole percent for the value text: truncated, within the
// range an int holds.
long long wholePercent(double limit);

} // namespace app::Gauge
