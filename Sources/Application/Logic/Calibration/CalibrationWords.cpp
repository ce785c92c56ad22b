/*
 * Builds the calibration page's headline, detail paragraph and progress line from a
 * CalibrationStatus, and formats dates, capacities, counts and health for it. Measured health is a
 * run's after capacity as a share of its design, through Run::pct. The texts share the
 * CalibrationPage translation context with the page's own rules.
 */
#include "Logic/Calibration/CalibrationWords.hpp"

#include "Logic/Format/Fmt.hpp"

#include <QCoreApplication>
#include <QStringList>

namespace app::CalibrationWords {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("CalibrationPage", text);
}

QString arrow(int from, std::int64_t to) {
    return tr("%1% \u2192 %2%").arg(from).arg(static_cast<qlonglong>(to));
}

} // namespace

std::optional<std::int64_t> measuredHealth(const CalibrationStatus::Run& run) {
    return run.pct(run.afterRaw);
}

QString headline(const CalibrationStatus& cal) {
    // Three cases: no runs, a last run with measurable health, or a last run with only its date.
    if (cal.runs.empty()) return tr("Nobody has checked what this battery holds.");
    const auto& last = cal.runs.back();
    if (const auto p = measuredHealth(last))
        return tr("%1% health, measured on %2.").arg(static_cast<qlonglong>(*p)).arg(day(last.at));
    return tr("Last calibrated %1.").arg(day(last.at));
}

QString detail(const CalibrationStatus& cal, std::optional<int> cycleCount) {
    if (cal.runs.empty()) {
        // Before any run, the cycle count is mentioned only when the gauge reported one.
        if (cycleCount)
            return tr("%1 cycles in, and the health figure you see everywhere is still the gauge's own "
                      "estimate. A run gives it both ends of the range to measure against, and gives you a "
                      "number with a date on it.")
                .arg(*cycleCount);
        return tr(
            "So far, the health figure you see everywhere is still the gauge's own estimate. A run gives "
            "it both ends of the range to measure against, and gives you a number with a date on it.");
    }
    // The verdict and the macOS gap join only when the last run allows them; the advice sentence
    // always closes the paragraph.
    QStringList parts;
    if (const auto verdict = cal.verdict()) parts << *verdict;
    if (const auto gap = cal.macOSGap()) parts << *gap;
    parts << tr(
        "Worth doing again every two or three months, or whenever the percentage starts jumping around.");
    return Fmt::joinSentences(parts);
}

std::optional<QString> progressLine(const CalibrationStatus& cal, int statusPct, int limit) {
    using Phase = CalibrationStatus::Phase;
    // The target follows the step: fill and refill go to 100, drain to drainTarget, and restore to
    // the given limit. Soak and idle have no charge movement to show.
    switch (cal.phase) {
    case Phase::fill:
    case Phase::refill:
        return arrow(statusPct, 100);
    case Phase::drain:
        return arrow(statusPct, cal.drainTarget);
    case Phase::restore:
        return arrow(statusPct, limit);
    case Phase::idle:
    case Phase::soak:
        break;
    }
    return std::nullopt;
}

QString day(Instant moment) {
    return Fmt::mediumDate(moment);
}

QString capacity(std::int64_t milliampHours) {
    // QString::number uses no grouping separator, so 5123 stays 5123.
    return QString::number(milliampHours) + QStringLiteral(" mAh");
}

QString count(std::int64_t value) {
    return QString::number(value);
}

QString health(std::int64_t percent) {
    return Fmt::percent(percent);
}

} // namespace app::CalibrationWords
