#pragma once

#include "Logic/History/HistorySample.hpp"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace app {

// The stress score and what it is made of.
struct Stress {
    std::int64_t score = 0; // 0…100
    std::int64_t atFullMinutes = 0;
    std::int64_t hotMinutes = 0;  // at 35.0 °C or warmer
    std::int64_t deepMinutes = 0; // at 20 % or less
    double throughput = 0;        // percentage points of rises
    bool operator==(const Stress&) const = default;
};

// What a list of recorded moments (a day, a week, a month) adds up to.
struct DayReport {
    Instant day;
    std::vector<HistorySample> samples;
    Stress stress;
    std::optional<double> maxTemp;
    std::optional<Instant> maxTempDate;
    std::int64_t cappedMinutes = 0; // held or run down while on the adapter
    std::int64_t chargeStops = 0;   // "allow" straight to "hold"
    double cyclesUsed = 0;
    std::optional<int> minPct;
    std::optional<int> maxPct;
    std::int64_t recordedMinutes = 0;
    int thermalLimit = 40; // °C, kept for the texts

    QString headline() const;
    bool operator==(const DayReport&) const = default;
};

namespace HistoryAnalysis {

// One pass over the samples in the order given; `day` is stored, not used.
DayReport report(std::vector<HistorySample> samples, Instant day, int thermalLimit);

// Minutes as the pages write them: "45 min", "2h 5 min", "3h".
QString duration(std::int64_t minutes);

// One or two sentences that sum a report up.
QString summaryLine(const DayReport& report);

} // namespace HistoryAnalysis
} // namespace app
