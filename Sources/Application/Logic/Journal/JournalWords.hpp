#pragma once

#include "Logic/Analysis/DayReport.hpp"
#include "Logic/Chart/HistoryRange.hpp"

#include <QString>

namespace app {

// A day's long title in the interface language: "Saturday, March 14".
QString dayTitle(Instant moment);

namespace DayWords {

// The narrative under the Today page's headline; `date` is the moment the
// page draws, `protectedSeconds` the service's total protected time.
QString narrative(const DayReport& report, Instant date, double protectedSeconds);

// "2d 7h" past 47 hours, "47h 30 min" below; empty for a time no counter reaches.
QString protectedTotal(double seconds);

} // namespace DayWords

namespace JournalCaption {
// "1h 35 at 100% · peak 33.5 °C"
QString text(const DayReport& report);
} // namespace JournalCaption

namespace RangeWords {
// The Long memory page's headline; month texts for the month, week texts otherwise.
QString headline(const DayReport& report, HistoryRange range);
} // namespace RangeWords

} // namespace app
