/*
 * Turns a finished DayReport into the translated words the pages show. `headline` picks one phrase
 * and `summaryLine` builds one or two sentences; both test the same verdicts in the same order:
 * too few samples, then time at full, then heat. So a day that was both long at 100% and hot is
 * reported for its time at full. `duration` formats the minute counts for both of them.
 */
#include "Logic/Analysis/DayReport.hpp"
#include "Logic/Format/Fmt.hpp"

#include <QCoreApplication>

namespace app {
namespace {

// Thirty minutes or more at 100% makes a day worth watching; both verdicts test this first, so it
// outranks a hot day.
constexpr std::int64_t watchMinutesAtFull = 30;
// Held time under six minutes is left out of the summary.
constexpr std::int64_t worthSayingCappedMinutes = 6;

// Hot here means the peak reached the user's thermal limit, not the fixed 35 °C behind the hot
// minutes; a report without any temperature reading is never hot.
bool hot(const DayReport& r) {
    return r.maxTemp && *r.maxTemp >= double(r.thermalLimit);
}

} // namespace

QString DayReport::headline() const {
    // With fewer than two samples no interval was measured, so every minute count is still zero
    // and no verdict would mean anything.
    if (samples.size() < 2) return QCoreApplication::translate("HistoryAnalysis", "Not enough readings yet");
    if (stress.atFullMinutes >= watchMinutesAtFull)
        return QCoreApplication::translate("HistoryAnalysis", "Battery stayed at full charge");
    if (hot(*this)) return QCoreApplication::translate("HistoryAnalysis", "A hot day for the battery");
    return QCoreApplication::translate("HistoryAnalysis", "An easy day for the battery");
}

namespace HistoryAnalysis {

// Negative counts take the first branch and come out as negative minutes.
QString duration(std::int64_t minutes) {
    const auto m = static_cast<qlonglong>(minutes);
    if (m <= 59) return QCoreApplication::translate("HistoryAnalysis", "%1 min").arg(m);
    // "1h 1" read as cut: the minutes carry their unit.
    if (m % 60 != 0)
        return QCoreApplication::translate("HistoryAnalysis", "%1h %2 min").arg(m / 60).arg(m % 60);
    // Whole hours drop the minutes: 120 gives "2h".
    return QCoreApplication::translate("HistoryAnalysis", "%1h").arg(m / 60);
}

QString summaryLine(const DayReport& r) {
    if (r.samples.size() < 2)
        return QCoreApplication::translate("HistoryAnalysis",
                                           "The history has only just started. Today's summary "
                                           "appears as soon as there are a few hours of readings.");
    // Same order of verdicts as the headline, in the shorter wording of a summary.
    const QString verdict = r.stress.atFullMinutes >= watchMinutesAtFull
                                ? QCoreApplication::translate("HistoryAnalysis", "Worth watching")
                            : hot(r) ? QCoreApplication::translate("HistoryAnalysis", "Hot day")
                                     : QCoreApplication::translate("HistoryAnalysis", "Good day");
    // Zero is written in hours here; going through `duration` would give "0 min".
    const QString atFull = r.stress.atFullMinutes == 0
                               ? QCoreApplication::translate("HistoryAnalysis", "0h spent at 100%")
                               : QCoreApplication::translate("HistoryAnalysis", "%1 spent at 100%")
                                     .arg(duration(r.stress.atFullMinutes));
    QStringList sentences;
    // The peak temperature is mentioned only when at least one sample carried one.
    if (r.maxTemp)
        sentences << QCoreApplication::translate("HistoryAnalysis", "%1: %2, peak temperature %3 °C.")
                         .arg(verdict, atFull, Fmt::oneDecimal(*r.maxTemp));
    else
        sentences << QCoreApplication::translate("HistoryAnalysis", "%1: %2.").arg(verdict, atFull);
    // Six minutes or more of held charge adds a second sentence.
    if (r.cappedMinutes >= worthSayingCappedMinutes)
        sentences << QCoreApplication::translate("HistoryAnalysis",
                                                 "Tovrin held the charge at your limit for %1.")
                         .arg(duration(r.cappedMinutes));
    return Fmt::joinSentences(sentences);
}

} // namespace HistoryAnalysis
} // namespace app
