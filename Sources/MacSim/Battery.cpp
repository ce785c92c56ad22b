/*
 * Simulates charge in mAh with a current that settles exponentially toward a target. decide picks
 * the flow from the drive: native-limit and firmware-band hysteresis, inhibit and full charge.
 * targetCurrent turns that flow into milliamps, and advance integrates the current over time in
 * short steps.
 */
#include "Battery.hpp"

#include "Constants.hpp"

#include <algorithm>
#include <cmath>

namespace macsim {

Battery::Battery(Spec spec, double percent) : spec_(spec) {
    // Keeps soc's divisor at least 1.
    spec_.fullMAh = std::max(spec_.fullMAh, 1);
    setPercent(percent);
}

void Battery::setPercent(double percent) {
    chargeMAh_ = std::clamp(percent, 0.0, 100.0) / 100.0 * spec_.fullMAh;
}

int Battery::percent() const {
    return static_cast<int>(std::lround(soc() * 100.0));
}

int Battery::voltageMV() const {
    double mv = limits::emptyMV + (limits::fullMV - limits::emptyMV) * soc() + currentMA_ * limits::ohms;
    return static_cast<int>(std::lround(mv));
}

// Adds whole full-capacity amounts drained. Example: 11600 mAh drained of 5800 adds 2.
int Battery::cycles() const {
    return spec_.cycles + static_cast<int>(drainedMAh_ / static_cast<double>(spec_.fullMAh));
}

// Checked in order: no adapter or a cut drains. The native limit uses hysteresis: with a limit of
// 80 and a width of 5, above 80 drains, below 75 starts charging, and charging stops at 80. The
// band holds from its upper edge down to its lower edge, then inhibit and full hold.
Flow Battery::decide(const Drive& d) {
    int pct = percent();
    if (!d.adapter || d.cut) return Flow::drain;
    if (d.nativeLimit > 0) {
        if (pct > d.nativeLimit) return Flow::drain;
        if (pct < d.nativeLimit - limits::nativeBandWidth) nativeCharging_ = true;
        if (pct >= d.nativeLimit) nativeCharging_ = false;
        if (!nativeCharging_) return Flow::hold;
    } else {
        nativeCharging_ = true;
    }
    if (d.band) {
        if (pct >= d.band->upper) bandHolding_ = true;
        if (pct <= d.band->lower) bandHolding_ = false;
        if (bandHolding_) return Flow::hold;
    } else {
        bandHolding_ = false;
    }
    if (d.inhibit) return Flow::hold;
    // The charger stops once the gauge reads full, so 100 % never shows a current.
    if (pct >= 100) return Flow::hold;
    return Flow::charge;
}

double Battery::targetCurrent(const Drive& d) const {
    switch (flow_) {
    case Flow::drain:
        return chargeMAh_ > 0 ? -std::max(d.loadMA, 0.0) : 0.0;
    case Flow::hold:
        return 0.0;
    case Flow::charge:
        break;
    }
    // Constant current up to the taper point, then falling towards full.
    double maxMA = spec_.designMAh * limits::chargeRateC;
    double pct = soc() * 100.0;
    if (pct <= limits::taperFromPercent) return maxMA;
    double share = (100.0 - pct) / (100.0 - limits::taperFromPercent);
    return std::max(maxMA * share, limits::taperFloorMA);
}

void Battery::advance(Seconds dt, const Drive& drive) {
    double left = std::max(dt.count(), 0.0);
    // Steps short enough for the current's settling and the band edges.
    int steps = static_cast<int>(std::clamp(std::ceil(left / limits::physicsStep.count()), 1.0,
                                            static_cast<double>(limits::maxStepsPerAdvance)));
    double step = left / steps;
    for (int i = 0; i < steps && step > 0; ++i) {
        flow_ = decide(drive);
        double target = targetCurrent(drive);
        // Closes 1−e^(−step/settle) of the gap each step: about 63 % for a 1 s step.
        currentMA_ += (target - currentMA_) * (1.0 - std::exp(-step / limits::settleTime.count()));
        if (std::fabs(currentMA_) < 0.5 && target == 0.0) currentMA_ = 0.0;
        // mA times seconds over 3600 gives mAh.
        double delta = currentMA_ * step / 3600.0;
        if (delta < 0) drainedMAh_ += -delta;
        chargeMAh_ = std::clamp(chargeMAh_ + delta, 0.0, static_cast<double>(spec_.fullMAh));
    }
    // The flow is decided again so it matches the charge reached at the end.
    flow_ = decide(drive);
}

} // namespace macsim
