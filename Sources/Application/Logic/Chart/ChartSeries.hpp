#pragma once

#include "Logic/History/HistorySample.hpp"

#include <optional>
#include <vector>

namespace app {

// The history of a span gathered into at most `count` equal slices, each
// reduced to one drawable point; empty slices draw nothing, so a gap in the
// record shows as a gap between points.
struct ChartSeries {
    struct Bucket {
        double position = 0;        // 0 at start, 1 at end: the mean of its samples'
        double pct = 0;             // mean charge
        std::optional<double> temp; // the highest
        bool plugged = false;       // at least half its samples on the adapter
        bool operator==(const Bucket&) const = default;
    };

    std::vector<Bucket> buckets; // in time order
    Instant start;
    Instant end;
    bool operator==(const ChartSeries&) const = default;

    static ChartSeries build(const std::vector<HistorySample>& samples, Instant from, Instant to, int count);

    // The bucket under a position, within ten minutes of the drawn points.
    std::optional<Bucket> nearest(double position) const;
};

} // namespace app
