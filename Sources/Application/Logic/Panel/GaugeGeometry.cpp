/*
 * Turns raw charge, limit and bar width into bar geometry, and a pointer position or a key step
 * back into a limit. chargeFraction and limitFraction bring any input to a fraction, and bar
 * scales both by the width. limitAt and stepped go the other way and always return a whole percent
 * within lowest … highest.
 */
#include "Logic/Panel/GaugeGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace app::Gauge {

double chargeFraction(double charge) {
    if (std::isnan(charge)) return 0;
    return std::clamp(charge, 0.0, 100.0) / 100;
}

double limitFraction(double limit) {
    // Below lowest the fraction is always 0.2; for example, a limit of 10 gives 0.2 and not 0.1.
    if (!(limit >= lowest)) return lowest / 100.0; // also a NaN
    return std::min(limit, 100.0) / 100;
}

Bar bar(double width, double charge, double limit) {
    const double w = std::isfinite(width) ? std::max(width, 0.0) : 0;
    const double c = chargeFraction(charge);
    const double l = limitFraction(limit);
    Bar bar;
    // The fill stops at the limit. With charge 90 and limit 80 on a bar 200 wide, fill is 160, and
    // the over segment starts at 160 and is 20 wide.
    bar.fill = w * std::min(c, l);
    if (c > l) {
        bar.overStart = w * l;
        bar.overWidth = w * (c - l);
    }
    // Centres the knob on the limit, then pulls it back inside the bar; at limit 100 on a bar 200
    // wide, 196 becomes 192.
    bar.knobX = std::min(std::max(w * l - knobWidth / 2, 0.0), w - knobWidth);
    return bar;
}

std::optional<int> limitAt(double x, double width) {
    if (!(width > 0) || !std::isfinite(width) || std::isnan(x)) return std::nullopt;
    // x·100/w rather than x/w·100: a press at exactly half a percent stays a half.
    const double percent = std::clamp(x * 100 / width, double(lowest), double(highest));
    // std::round takes halves away from zero, so 50.5 gives 51.
    return static_cast<int>(std::round(percent));
}

int stepped(double limit, int step) {
    const double from =
        std::isnan(limit) ? lowest : std::clamp(limit, double(lowest) - 1, double(highest) + 1);
    return static_cast<int>(std::round(std::clamp(from + step, double(lowest), double(highest))));
}

long long wholePercent(double limit) {
    if (std::isnan(limit)) return 0;
    constexpr double bound = 1e15; // far beyond any limit, well inside long long
    return static_cast<long long>(std::clamp(limit, -bound, bound));
}

} // namespace app::Gauge
