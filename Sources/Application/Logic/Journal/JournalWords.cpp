/*
 * Turns day and range reports into the journal's translated sentences. The narrative opens with
 * the day title, then uses the same at-full and peak phrases as the caption. protectedTotal writes
 * the service's seconds as days and hours or as hours and minutes. The range headline checks full
 * charge first, then heat, then falls back to calm.
 */
#include "Logic/Journal/JournalWords.hpp"

#include "Logic/Format/Fmt.hpp"

#include <QCoreApplication>
#include <cmath>

namespace app {
namespace {

constexpr double protectedSentenceSeconds = 3'600; // a full hour
constexpr std::int64_t worthWritingCappedMinutes = 6;
constexpr std::int64_t tooOftenAtFullMinutes = 30;
// Past this, or for a non-finite value, protectedTotal returns empty and the narrative leaves its
// sentence out.
constexpr double largestProtectedSeconds = 3.6e18; // its hours still fit an integer

QString atFull(const DayReport& r) {
    return QCoreApplication::translate("Journal", "%1 at 100%")
        .arg(HistoryAnalysis::duration(r.stress.atFullMinutes));
}

QString peak(const DayReport& r) {
    // Reads maxTemp without a check: each caller tests it first.
    return Fmt::oneDecimal(*r.maxTemp) + QStringLiteral(" °C");
}

} // namespace

QString dayTitle(Instant moment) {
    return Fmt::upperFirst(Fmt::dateFromSkeleton(moment, "EEEEdMMMM"));
}

namespace DayWords {

QString narrative(const DayReport& r, Instant date, double protectedSeconds) {
    QStringList sentences{dayTitle(date) + Fmt::fullStop()};
    // Fewer than two samples span no time, so the day only says it is waiting.
    if (r.samples.size() >= 2) {
        const QString phrase =
            r.stress.atFullMinutes == 0 ? QCoreApplication::translate("Journal", "Never at 100%") : atFull(r);
        // With a temperature, both facts share one sentence, "Never at 100%, peak at 33.5 °C.";
        // without one, the phrase ends alone.
        sentences << (r.maxTemp
                          ? QCoreApplication::translate("Journal", "%1, peak at %2.").arg(phrase, peak(r))
                          : phrase + Fmt::fullStop());
        // Five capped minutes go unmentioned; six add the sentence.
        if (r.cappedMinutes >= worthWritingCappedMinutes)
            sentences << QCoreApplication::translate("Journal", "Tovrin held your limit for %1.")
                             .arg(HistoryAnalysis::duration(r.cappedMinutes));
    } else {
        sentences << QCoreApplication::translate("Journal", "Waiting for readings") + Fmt::fullStop();
    }
    // Only from a full hour; a total protectedTotal cannot write comes back empty and adds
    // nothing.
    if (protectedSeconds >= protectedSentenceSeconds) {
        if (const QString total = protectedTotal(protectedSeconds); !total.isEmpty())
            sentences << QCoreApplication::translate("Journal",
                                                     "In all, it has protected your battery for %1.")
                             .arg(total);
    }
    return Fmt::joinSentences(sentences);
}

QString protectedTotal(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > largestProtectedSeconds) return {};
    // Truncated, so leftover seconds drop: 9000 s gives 2 hours and (9000 − 7200) / 60 = 30
    // minutes, "2h 30 min"; 190800 s is 53 hours, past 47, so "2d 5h".
    const auto hours = static_cast<std::int64_t>(seconds / 3600);
    const auto minutes = static_cast<std::int64_t>((seconds - double(hours) * 3600) / 60);
    if (hours > 47)
        return QCoreApplication::translate("Journal", "%1d %2h")
            .arg(static_cast<qlonglong>(hours / 24))
            .arg(static_cast<qlonglong>(hours % 24));
    return QCoreApplication::translate("Journal", "%1h %2 min")
        .arg(static_cast<qlonglong>(hours))
        .arg(static_cast<qlonglong>(minutes));
}

} // namespace DayWords

namespace JournalCaption {

QString text(const DayReport& r) {
    // Same two-sample threshold as the narrative, so the caption and the narrative wait together.
    if (r.samples.size() < 2) return QCoreApplication::translate("Journal", "Waiting for readings");
    QStringList parts{atFull(r)};
    if (r.maxTemp) parts << QCoreApplication::translate("Journal", "peak %1").arg(peak(r));
    return parts.join(QStringLiteral(" \u00B7 "));
}

} // namespace JournalCaption

namespace RangeWords {

QString headline(const DayReport& r, HistoryRange range) {
    const bool month = range == HistoryRange::month;
    if (r.samples.size() < 2) return QCoreApplication::translate("Journal", "Not enough readings yet");
    // Checked before heat, so a range with 30 or more minutes at full charge is named for that
    // even if it was also hot.
    if (r.stress.atFullMinutes >= tooOftenAtFullMinutes)
        return month ? QCoreApplication::translate("Journal", "A month too often at full charge")
                     : QCoreApplication::translate("Journal", "A week too often at full charge");
    // A peak equal to the thermal limit already counts as hot.
    if (r.maxTemp && *r.maxTemp >= double(r.thermalLimit))
        return month ? QCoreApplication::translate("Journal", "A hot month for the battery")
                     : QCoreApplication::translate("Journal", "A hot week for the battery");
    return month ? QCoreApplication::translate("Journal", "A calm month for the battery")
                 : QCoreApplication::translate("Journal", "A calm week for the battery");
}

} // namespace RangeWords
} // namespace app
