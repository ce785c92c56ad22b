/*
 * Gathers what the history pages show: today's report with the span the last 24 hours of samples
 * cover, and a chart series with a report for each range. Each load reads through a DayFileCache,
 * either the caller's shared one or a fresh one made for a single call.
 */
#include "Logic/History/HistoryLoads.hpp"

#include "Logic/History/HistoryStore.hpp"

namespace app::HistoryLoads {

namespace {
constexpr double daySeconds = 86'400;
constexpr double readyHours = 23.0; // a day with a short gap still counts
} // namespace

Today today(Instant now, int thermalLimit, const std::filesystem::path& dir, DayFileCache& cache) {
    Today load;
    load.report = HistoryAnalysis::report(cache.samplesOfDay(now, dir), now, thermalLimit);
    // Hours between the first and last sample of the past 24 hours; samples from 08:00 to 07:00
    // the next morning give 23, which coversADay accepts.
    const auto last24 = cache.samples(now - std::chrono::duration<double>(daySeconds), now, dir);
    if (!last24.empty()) load.sparklineHours = secondsBetween(last24.front().date, last24.back().date) / 3600;
    load.days = HistoryStore::summary(dir).days;
    return load;
}

Range range(HistoryRange range, Instant now, int thermalLimit, const std::filesystem::path& dir,
            DayFileCache& cache) {
    const auto span = rangeSpan(range, now);
    auto samples = cache.samples(span.from, now, dir);
    Range load;
    load.range = range;
    load.series = ChartSeries::build(samples, span.from, span.to, span.buckets);
    // The chart is built first because report takes the samples by move.
    load.report = HistoryAnalysis::report(std::move(samples), now, thermalLimit);
    return load;
}

Today today(Instant now, int thermalLimit, const std::filesystem::path& dir) {
    DayFileCache fresh;
    return today(now, thermalLimit, dir, fresh);
}

Range range(HistoryRange range, Instant now, int thermalLimit, const std::filesystem::path& dir) {
    DayFileCache fresh;
    return HistoryLoads::range(range, now, thermalLimit, dir, fresh);
}

bool coversADay(double sparklineHours) {
    return sparklineHours >= readyHours;
}

} // namespace app::HistoryLoads
