#pragma once

#include "Logic/Analysis/DayReport.hpp"
#include "Logic/Analysis/Insights.hpp"

#include <QString>
#include <cstdint>
#include <vector>

// What the Today and Long memory pages make of the journal's words and cards.
namespace app::JournalPages {

// A page headline with the interface language's full stop.
QString headline(const QString& text);

// The cards a page lists: every card but the health projection, in order.
std::vector<Insight> listed(std::vector<Insight> insights);

// The Long memory page's sentence: the projection with its title once two
// weeks are recorded, its body alone before, the caption without a projection.
QString projectionSentence(const std::vector<Insight>& insights, std::int64_t daysRecorded,
                           const DayReport& report);

} // namespace app::JournalPages
