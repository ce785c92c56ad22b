#pragma once

#include "Logic/Chart/ChartSeries.hpp"
#include "Logic/Chart/HistoryRange.hpp"

#include <QString>
#include <vector>

namespace app {

// A label along the chart's time axis.
struct AxisTick {
    double position = 0; // 0…1 along the span
    QString label;
    bool grid = false; // a vertical guide: the day's hour ticks only
    bool operator==(const AxisTick&) const = default;
};

// The day: every three hours at the real hours of the local day (of the
// series when it spans a day, else today's). The week: seven short weekday
// names ending with today's. The month: −30d, −20d, −10d, Today.
std::vector<AxisTick> axisTicks(HistoryRange range, const ChartSeries& series, Instant now);

// The chart readout's time: hour and minute, with the weekday past 25 hours,
// with the date past 8 days.
QString timeText(Instant moment, double spanSeconds);

} // namespace app
