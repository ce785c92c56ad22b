#pragma once

#include "Logic/Analysis/DayReport.hpp"

#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace app {

// One card that explains a report in plain words.
struct Insight {
    QUuid id;     // new for every card built
    QString icon; // a symbol name of the application's icon set
    QString title;
    QString body;
    bool isProjection = false; // the health projection, also while it waits
};

namespace HistoryAnalysis {

// The cards for a report, in display order: one when the history has only
// just started, otherwise two to five ending with the health projection.
std::vector<Insight> insights(const DayReport& report, int limit, int thermalLimit,
                              std::optional<int> cycleCount, std::optional<int> healthPercent,
                              std::int64_t daysRecorded);

} // namespace HistoryAnalysis
} // namespace app
