/*
 * Builds a DayReport in one pass over the samples. Each sample is weighted by the time until the
 * next one, so the last sample counts for nothing. These weights are summed into time at full,
 * deep, hot and held, while the extremes, the rises and the allow-to-hold changes are tracked. A
 * stress score of 0 to 100 is then built from capped parts, and the totals are cut to whole
 * minutes.
 */
#include "Logic/Analysis/DayReport.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app::HistoryAnalysis {
namespace {

// A pause in the record (the Mac asleep, the service stopped) adds at most
// this much to the sample before it; a clock set back adds nothing.
constexpr double longestIntervalMinutes = 10.0;
constexpr int fullPct = 100;
constexpr int deepPct = 20;
constexpr double hotCelsius = 35.0; // fixed, whatever the user's heat threshold

// A 25-minute gap counts as 10 minutes and a negative gap as 0; the negated test also sends NaN to
// the cap.
double intervalMinutes(const HistorySample& sample, const HistorySample& next) {
    const double minutes = secondsBetween(sample.date, next.date) / 60;
    if (!(minutes < longestIntervalMinutes)) return longestIntervalMinutes;
    return std::max(minutes, 0.0);
}

// Whole minutes toward zero, held inside the integer's range.
std::int64_t wholeMinutes(double minutes) {
    constexpr double largest = 9.2e18;
    // NaN and very large negative values give 0; positive infinity passes and is clamped below the
    // int64 range before the cast.
    if (!(minutes > -largest)) return minutes > 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    return static_cast<std::int64_t>(std::clamp(minutes, -largest, largest));
}

} // namespace

DayReport report(std::vector<HistorySample> samples, Instant day, int thermalLimit) {
    DayReport r;
    r.day = day;
    r.thermalLimit = thermalLimit;
    double full = 0, hot = 0, deep = 0, capped = 0, throughput = 0;
    const HistorySample* previous = nullptr;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto& s = samples[i];
        const double interval = i + 1 < samples.size() ? intervalMinutes(s, samples[i + 1]) : 0;
        // 100% counts as full and 20% or less as deep; the else keeps one sample out of both
        // totals.
        if (s.pct >= fullPct)
            full += interval;
        else if (s.pct <= deepPct)
            deep += interval;
        if (s.temp && *s.temp >= hotCelsius) hot += interval;
        // Held time is time on the adapter in any state other than allow.
        if (s.state != ChargeWord::allow && s.plugged) capped += interval;
        if (s.temp && (!r.maxTemp || *s.temp > *r.maxTemp)) {
            r.maxTemp = s.temp;
            r.maxTempDate = s.date;
        }
        // The first sample seeds both extremes.
        r.minPct = r.minPct ? std::min(*r.minPct, s.pct) : s.pct;
        r.maxPct = r.maxPct ? std::max(*r.maxPct, s.pct) : s.pct;
        if (previous) {
            // Only rises count toward throughput: 10% → 50% → 40% → 60% gives 40 + 20 = 60 points,
            // which is 0.6 cycles.
            if (const int rise = s.pct - previous->pct; rise >= 1) throughput += rise;
            if (previous->state == ChargeWord::allow && s.state == ChargeWord::hold) ++r.chargeStops;
        }
        previous = &s;
    }

    // The parts top out at 360 minutes at full (45), 300 hot minutes (25), a peak at the limit
    // (8), 90 deep minutes (15) and 125 points of rises (15); their sum can reach 108, hence the
    // clamp. For example, 120 minutes at full and 60 points of rises give 15 + 7.2 = 22.2, which
    // rounds to 22.
    double score = std::min(full * 0.125, 45.0) + std::min(hot / 12, 25.0) +
                   (r.maxTemp && *r.maxTemp >= double(thermalLimit) ? 8.0 : 0.0) + std::min(deep / 6, 15.0) +
                   std::min(throughput * 0.12, 15.0);
    r.stress.score = std::lround(std::clamp(score, 0.0, 100.0));
    r.stress.atFullMinutes = wholeMinutes(full);
    r.stress.hotMinutes = wholeMinutes(hot);
    r.stress.deepMinutes = wholeMinutes(deep);
    r.stress.throughput = throughput;
    r.cappedMinutes = wholeMinutes(capped);
    r.cyclesUsed = throughput / 100;
    // A report with any samples records at least one minute, even for a single sample; an empty
    // one keeps 0.
    if (!samples.empty())
        r.recordedMinutes = std::max<std::int64_t>(
            1, wholeMinutes(secondsBetween(samples.front().date, samples.back().date) / 60));
    // The samples move in only after the loop, whose `previous` pointer points into this vector.
    r.samples = std::move(samples);
    return r;
}

} // namespace app::HistoryAnalysis
