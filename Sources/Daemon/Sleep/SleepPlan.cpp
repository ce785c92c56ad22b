/*
 * Decides what the battery does overnight from the sleep inputs, and estimates the minutes a
 * charge needs so a wake can be timed.
 */
#include "SleepPlan.hpp"

#include "Daemon/Tick/Constants.hpp"

#include <algorithm>
#include <cmath>

SleepPlan planSleep(const SleepInputs& in) {
    if (in.calibrating || !in.adapter) return SleepPlan::leaveAlone();
    if (in.settings && (in.settings->topUp || !in.settings->enabled)) return SleepPlan::leaveAlone();
    if (in.pct < in.band.lower) return SleepPlan::carryOn(in.band.upper);
    return SleepPlan::freeze();
}

int minutesToCharge(int from, int to, std::optional<int64_t> capacityMAh, std::optional<int64_t> currentMA) {
    using namespace constants;
    if (from >= to) return 0;
    if (!capacityMAh || !currentMA || *currentMA <= chargingCurrentMA) return chargeEstimateWithoutData;
    // Example: going from 70 to 80% on 5000 mAh at 2000 mA needs 500 mAh, which is a quarter hour,
    // so 15 minutes before the clamp.
    const double minutes = static_cast<double>(to - from) * static_cast<double>(*capacityMAh) / 100.0 /
                           static_cast<double>(*currentMA) * 60.0;
    return static_cast<int>(std::clamp(std::round(minutes), static_cast<double>(shortestChargeEstimate),
                                       static_cast<double>(longestChargeEstimate)));
}
