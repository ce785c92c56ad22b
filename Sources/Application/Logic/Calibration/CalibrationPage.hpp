#pragma once

#include "Logic/Calibration/CalibrationStatus.hpp"

#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

// The calibration page's rules: what each step row, the start row, the soak
// bar and the measurement and history rows show.
namespace app::CalibrationPage {

enum class StepMark { plain, current, done };

// 1 for fill … 5 for restore; none while idle.
std::optional<int> stepPosition(CalibrationStatus::Phase phase);
// The mark of the step row at `index` (from 0) while the run is in `phase`.
StepMark stepMark(CalibrationStatus::Phase phase, std::size_t index);
// "Step 2 of 5"; empty while idle.
QString stepCounter(CalibrationStatus::Phase phase);
// What a screen reader hears once as a run enters a step, "Step 2 of 5: Run
// down to 15%"; empty while idle.
QString stepAnnouncement(CalibrationStatus::Phase phase, std::int64_t drainTarget);
// What a screen reader hears once as the run that began at `startedAt` ends:
// that it finished and what it measured, or that it stopped, and why when the
// service said; empty while a run goes.
QString endAnnouncement(const CalibrationStatus& cal, std::optional<Instant> startedAt);

// A run cannot start without a service to ask, nor on a macOS that closed the keys.
bool blocked(bool canReachService, bool lockActive);
// The note beside a blocked start button; macOS's comes first.
std::optional<QString> startNote(bool canReachService, bool lockActive, int macOSMajor);

// The soak bar's filled share, 0…1.
double soakFraction(const CalibrationStatus& cal);
// "15 of 60 minutes at a full charge. …"
QString soakText(const CalibrationStatus& cal);

QString confirmation(std::int64_t drainTarget);
QString stepsFootnote(std::int64_t drainTarget);
QString started(Instant moment);

struct Row {
    QString label;
    QString value;
    bool accent = false;  // the measured figure, or the newest run
    bool divider = false; // drawn above the row
    bool operator==(const Row&) const = default;
};

// The last run's figures: the rows its figures allow, in order.
std::vector<Row> measurementRows(const CalibrationStatus::Run& run);
// Every run, newest first.
std::vector<Row> historyRows(const CalibrationStatus& cal);

} // namespace app::CalibrationPage
