#pragma once

#include "Logic/Analysis/DayReport.hpp"
#include "Logic/Chart/ChartSeries.hpp"
#include "Logic/Chart/HistoryRange.hpp"
#include "Logic/History/DayFileCache.hpp"

#include <cstdint>
#include <filesystem>

// What the history model reads and works out in the background: whole values,
// built from the day files, safe on any thread.
namespace app::HistoryLoads {

struct Today {
    DayReport report;          // the local day of `now`
    std::int64_t days = 0;     // day files in the history
    double sparklineHours = 0; // first to last reading of the last 24 hours
};

struct Range {
    HistoryRange range = HistoryRange::day;
    ChartSeries series;
    DayReport report; // over every sample of the range
};

// Through `cache`, which keeps what it read for the next load.
Today today(Instant now, int thermalLimit, const std::filesystem::path& dir, DayFileCache& cache);
Range range(HistoryRange range, Instant now, int thermalLimit, const std::filesystem::path& dir,
            DayFileCache& cache);
// Every file read afresh.
Today today(Instant now, int thermalLimit, const std::filesystem::path& dir);
Range range(HistoryRange range, Instant now, int thermalLimit, const std::filesystem::path& dir);

// A full day of readings is what the journal waits for before it says it is ready.
bool coversADay(double sparklineHours);

} // namespace app::HistoryLoads
