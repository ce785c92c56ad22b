/*
 * Gathers history samples into equal time slices and finds the slice under the pointer. build
 * makes one pass over the samples, adding each into its slice's sums, then turns every non-empty
 * slice into a bucket of means. nearest looks up those time-ordered buckets by position with a
 * binary search.
 */
#include "Logic/Chart/ChartSeries.hpp"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

constexpr double hoverMarginSeconds = 600;

struct Slice {
    double positions = 0;
    double pcts = 0;
    int count = 0;
    int plugged = 0;
    std::optional<double> temp;
};

} // namespace

ChartSeries ChartSeries::build(const std::vector<HistorySample>& samples, Instant from, Instant to,
                               int count) {
    ChartSeries series{{}, from, to};
    const double span = secondsBetween(from, to);
    // A non-positive or NaN span, no samples, or no slices gives an empty series that still
    // carries its start and end.
    if (!(span > 0) || samples.empty() || count < 1) return series;
    std::vector<Slice> slices(static_cast<std::size_t>(count));
    for (const auto& s : samples) {
        const double f = secondsBetween(from, s.date) / span;
        // Samples outside from…to are skipped, and the negated test also skips a NaN fraction.
        if (!(f >= 0 && f <= 1)) continue;
        // A sample exactly at `to` has f = 1, which would index `count`; the clamp puts it in the
        // last slice.
        const auto index =
            std::clamp(static_cast<std::int64_t>(f * count), std::int64_t{0}, std::int64_t{count} - 1);
        auto& slice = slices[static_cast<std::size_t>(index)];
        slice.positions += f;
        slice.pcts += s.pct;
        ++slice.count;
        if (s.plugged) ++slice.plugged;
        // A slice keeps its highest temperature. Samples without a temperature leave it unchanged.
        if (s.temp && (!slice.temp || *slice.temp < *s.temp)) slice.temp = s.temp;
    }
    for (const auto& slice : slices) {
        if (slice.count == 0) continue;
        series.buckets.push_back({slice.positions / slice.count, slice.pcts / slice.count, slice.temp,
                                  2 * slice.plugged >= slice.count});
    }
    return series;
}

std::optional<ChartSeries::Bucket> ChartSeries::nearest(double p) const {
    if (buckets.empty()) return std::nullopt;
    // The ten minutes as a fraction of the span: 600 s of an 86 400 s day is about 0.0069. Spans
    // under 1 s are treated as 1 s.
    const double margin = hoverMarginSeconds / std::max(secondsBetween(start, end), 1.0);
    if (!(p >= buckets.front().position - margin && p <= buckets.back().position + margin))
        return std::nullopt;
    // The search ends one bucket early, so `found` always points at a real bucket. On an equal
    // distance the earlier bucket wins.
    const auto found = std::lower_bound(buckets.begin(), buckets.end() - 1, p,
                                        [](const Bucket& b, double value) { return b.position < value; });
    if (found == buckets.begin()) return *found;
    const auto before = found - 1;
    if (p - before->position <= found->position - p) return *before;
    return *found;
}

} // namespace app
