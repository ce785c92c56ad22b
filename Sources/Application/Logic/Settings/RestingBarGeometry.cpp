#include "Logic/Settings/RestingBarGeometry.hpp"

#include "Logic/Panel/GaugeGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace app::RestingBar {
namespace {

constexpr double lowest = 20;
constexpr double span = 80;
// Far beyond any limit a fraction can tell apart, and small enough that it and
// any int stay exact together in a long long and in a double.
constexpr long long bound = 1'000'000'000'000;

double fraction(double value) {
    if (!(value >= lowest)) return 0; // also a NaN
    return (std::min(value, 100.0) - lowest) / span;
}

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

} // namespace

double innerWidth(double areaWidth) {
    return std::max(finiteOr(areaWidth, 0) - 2 * inset, 1.0);
}

double knobFraction(double limit) {
    return fraction(limit);
}

long long topUpPoint(double limit, int rest) {
    return std::clamp(wholeLimit(limit), -bound, bound) - rest;
}

Bar bar(double areaWidth, double limit, int rest) {
    Bar b;
    b.inner = innerWidth(areaWidth);
    b.knobX = b.inner * knobFraction(limit);
    b.fillWidth = std::max(b.inner * fraction(double(topUpPoint(limit, rest))), 0.0);
    b.bandStart = b.fillWidth;
    b.bandWidth = std::max(b.knobX - b.fillWidth, 0.0);
    b.hatchX = b.inner * hatchStart;
    return b;
}

double markerX(double rowWidth, double limit, int rest) {
    const double row = finiteOr(rowWidth, 0);
    // A non-number limit stands at the scale's start, as the knob does.
    const double l = std::isnan(limit) ? lowest : std::clamp(limit, -double(bound), double(bound));
    const double middle = row * (l - double(rest) / 2 - lowest) / span;
    return std::min(std::max(middle, 36.0), row - 40);
}

std::optional<int> limitAt(double x, double areaWidth) {
    if (std::isnan(x)) return std::nullopt;
    const double t = (x - inset) / innerWidth(areaWidth);
    if (t < 0) return int(lowest);
    return static_cast<int>(std::round(lowest + span * std::min(t, 1.0)));
}

long long wholeLimit(double limit) {
    return Gauge::wholePercent(limit);
}

} // namespace app::RestingBar
