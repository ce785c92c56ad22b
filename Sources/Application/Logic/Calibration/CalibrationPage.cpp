/*
 * Derives what the calibration page shows from a CalibrationStatus: step marks, counters and
 * announcements, the start button's blocked state and note, the soak bar, and the measurement and
 * history rows. Step numbering comes from CalibrationStatus::steps, so stepMark, stepCounter and
 * stepAnnouncement agree, and all go plain or empty while idle. Texts use the CalibrationPage
 * translation context, shared with CalibrationWords.
 */
#include "Logic/Calibration/CalibrationPage.hpp"

#include "Logic/Calibration/CalibrationWords.hpp"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <limits>

namespace app::CalibrationPage {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("CalibrationPage", text);
}

// Whole minutes, for any number of seconds a status file may hold.
qlonglong minutes(double seconds) {
    constexpr double most = 9.2e18; // below the largest signed 64-bit integer
    // NaN becomes 0, and the bound keeps the cast in range even for infinity. The cast truncates
    // toward zero, so 899 s → 14 minutes.
    const double value = std::isnan(seconds) ? 0 : std::clamp(seconds / 60, -most, most);
    return static_cast<qlonglong>(value);
}

} // namespace

std::optional<int> stepPosition(CalibrationStatus::Phase phase) {
    const auto& steps = CalibrationStatus::steps;
    const auto it = std::find(steps.begin(), steps.end(), phase);
    if (it == steps.end()) return std::nullopt;
    // idle is not among the steps, so it has no position; fill is 1 and restore 5.
    return int(it - steps.begin()) + 1;
}

StepMark stepMark(CalibrationStatus::Phase phase, std::size_t index) {
    const auto position = stepPosition(phase);
    if (!position) return StepMark::plain;
    // Zero-based index of the running step. For drain, position 2 gives current 1, so row 0 is
    // done, row 1 current and rows 2 to 4 plain.
    const auto current = std::size_t(*position - 1);
    return index == current ? StepMark::current : index < current ? StepMark::done : StepMark::plain;
}

QString stepCounter(CalibrationStatus::Phase phase) {
    const auto position = stepPosition(phase);
    if (!position) return {};
    // The total is the size of steps, so the counter follows any change to that array.
    return tr("Step %1 of %2").arg(*position).arg(CalibrationStatus::steps.size());
}

QString stepAnnouncement(CalibrationStatus::Phase phase, std::int64_t drainTarget) {
    if (!stepPosition(phase)) return {};
    return tr("%1: %2").arg(stepCounter(phase), label(phase, drainTarget));
}

QString endAnnouncement(const CalibrationStatus& cal, std::optional<Instant> startedAt) {
    if (cal.phase != CalibrationStatus::Phase::idle) return {};
    // A run that finished is the newest one, recorded as it ended.
    if (startedAt && !cal.runs.empty() && cal.runs.back().at >= *startedAt)
        return tr("Calibration finished. %1").arg(CalibrationWords::headline(cal));
    // The service's failure reason is added only when one was recorded.
    if (cal.lastFailure) return tr("Calibration stopped. %1").arg(cal.lastFailure->text());
    return tr("Calibration stopped.");
}

bool blocked(bool canReachService, bool lockActive) {
    return !canReachService || lockActive;
}

std::optional<QString> startNote(bool canReachService, bool lockActive, int macOSMajor) {
    // When both apply, the macOS note wins over the missing-service one.
    if (lockActive) return tr("Not on macOS %1 yet").arg(macOSMajor);
    if (!canReachService) return tr("The background service isn't running.");
    return std::nullopt;
}

double soakFraction(const CalibrationStatus& cal) {
    // The condition is negated so that a NaN duration also gives 0, along with zero and negative
    // ones.
    if (!(cal.soakSeconds > 0)) return 0;
    const double f = cal.soakBanked / cal.soakSeconds;
    // With 900 banked of 3600 the share is 0.25. A NaN or negative share gives 0, and anything
    // past full is held at 1.
    if (std::isnan(f) || f < 0) return 0;
    return std::min(f, 1.0);
}

QString soakText(const CalibrationStatus& cal) {
    return tr("%1 of %2 minutes at a full charge. Unplugging pauses this, it doesn't restart it.")
        .arg(minutes(cal.soakBanked))
        .arg(minutes(cal.soakSeconds));
}

QString confirmation(std::int64_t drainTarget) {
    return tr("This takes hours, most likely the rest of the day. Keep working, it runs behind you. While "
              "it's "
              "running down to %1%, Tovrin cuts mains power even though you're plugged in, so heavy work "
              "will "
              "feel it. You can stop at any point and nothing is left half-done.")
        .arg(static_cast<qlonglong>(drainTarget));
}

QString stepsFootnote(std::int64_t drainTarget) {
    return tr("Never below %1%. The gauge finds its low reference well before empty, so the last stretch "
              "would "
              "be wear with nothing to show for it.")
        .arg(static_cast<qlonglong>(drainTarget));
}

QString started(Instant moment) {
    return tr("Started %1").arg(CalibrationWords::day(moment));
}

std::vector<Row> measurementRows(const CalibrationStatus::Run& run) {
    using namespace CalibrationWords;
    std::vector<Row> rows;
    // The before and after capacities appear only as a pair; the after row and the measured health
    // are accented.
    if (run.beforeRaw && run.afterRaw) {
        rows.push_back({tr("Capacity the gauge claimed"), capacity(*run.beforeRaw), false, false});
        rows.push_back({tr("Capacity after the sweep"), capacity(*run.afterRaw), true, true});
    }
    if (const auto p = measuredHealth(run)) rows.push_back({tr("Measured health"), health(*p), true, true});
    if (run.design) rows.push_back({tr("Capacity when new"), capacity(*run.design), false, true});
    if (run.cyclesAfter) rows.push_back({tr("Cycles at the time"), count(*run.cyclesAfter), false, true});
    return rows;
}

std::vector<Row> historyRows(const CalibrationStatus& cal) {
    std::vector<Row> rows;
    // Reverse iteration puts the newest run first. The first row pushed is accented as newest, and
    // every later row gets a divider. A run without measurable health shows an em dash.
    for (auto run = cal.runs.rbegin(); run != cal.runs.rend(); ++run) {
        const auto p = CalibrationWords::measuredHealth(*run);
        const bool newest = rows.empty();
        rows.push_back({CalibrationWords::day(run->at),
                        p ? CalibrationWords::health(*p) : QStringLiteral("\u2014"), newest, !newest});
    }
    return rows;
}

} // namespace app::CalibrationPage
