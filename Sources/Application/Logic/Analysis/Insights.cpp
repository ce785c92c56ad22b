/*
 * Builds the explanatory cards for a DayReport. `insights` returns a lone placeholder when fewer
 * than two samples exist. Otherwise it always returns the full-charge card first and the health
 * projection last, and adds the heat, cycles and held-charge cards only when their thresholds
 * pass. Each card gets a fresh random id, so two calls on the same report give cards with
 * different ids.
 */
#include "Logic/Analysis/Insights.hpp"

#include "Logic/Format/Fmt.hpp"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace app::HistoryAnalysis {
namespace {

// The suggestion never goes above 80: a limit of 90 suggests 80, and a limit of 70 suggests 70.
constexpr int suggestedLimit = 80;        // %
// Since cyclesUsed is throughput / 100, the cycles card needs more than 5 percentage points of
// rises.
constexpr double noticeableCycles = 0.05; // a cycles card only above this
// 0.6 cycles means 60 points of rises in the report.
constexpr double busyCycles = 0.6;
// Integers above 5 start at 6, the same threshold as the summary sentence.
constexpr std::int64_t noticeableCappedMinutes = 5;
// Daily projections need at least this many recorded days, besides a known health figure.
constexpr std::int64_t daysBeforeProjection = 14;
// A year's loss of health: 2 points with no stress, 8 at the highest score,
// and 8 without any limit.
constexpr double baseYearlyLoss = 2, stressYearlyLoss = 6, unlimitedYearlyLoss = 8;

// `icon` is read as Latin-1, which suits ASCII symbol names.
Insight card(const char* icon, QString title, QString body, bool projection = false) {
    return Insight{QUuid::createUuid(), QString::fromLatin1(icon), std::move(title), std::move(body),
                   projection};
}

Insight fullCharge(const DayReport& r, int limit) {
    // With no time at full, the card praises the day and counts the allow-to-hold changes as stops
    // at the user's limit.
    if (r.stress.atFullMinutes == 0) {
        const auto l = static_cast<qlonglong>(limit);
        const QString first =
            r.chargeStops == 0 ? QCoreApplication::translate("Insights", "The battery never reached 100%.")
            : r.chargeStops == 1
                ? QCoreApplication::translate("Insights", "Charging stopped at %1% once.").arg(l)
                : QCoreApplication::translate("Insights", "Charging stopped at %1% %2 times.")
                      .arg(l)
                      .arg(static_cast<qlonglong>(r.chargeStops));
        return card("checkmark.circle.fill", QCoreApplication::translate("Insights", "No time spent at 100%"),
                    QCoreApplication::translate(
                        "Insights", "%1 That is the number one wear factor, and today it is at zero.")
                        .arg(first));
    }
    // Any time at full turns the card into a warning that suggests a limit.
    return card("exclamationmark.triangle.fill",
                QCoreApplication::translate("Insights", "%1 at 100%").arg(duration(r.stress.atFullMinutes)),
                QCoreApplication::translate("Insights",
                                            "Sitting at full charge is what damages a lithium battery most. "
                                            "A limit at %1% would remove that time entirely.")
                    .arg(std::min(limit, suggestedLimit)));
}

// Reads `maxTemp` unchecked; `insights` calls this only when it is set.
Insight heat(const DayReport& r, int thermalLimit) {
    const QString peak = Fmt::oneDecimal(*r.maxTemp);
    const QString title = r.maxTempDate ? QCoreApplication::translate("Insights", "Peak of %1 °C around %2")
                                              .arg(peak, Fmt::shortTime(*r.maxTempDate))
                                        : QCoreApplication::translate("Insights", "Peak of %1 °C").arg(peak);
    // A peak equal to the threshold already counts as above it.
    const QString body =
        *r.maxTemp < double(thermalLimit)
            ? QCoreApplication::translate(
                  "Insights", "Well below the %1 °C threshold: overheat protection had nothing to do.")
                  .arg(thermalLimit)
            : QCoreApplication::translate("Insights",
                                          "Above the %1 °C threshold: overheat protection paused charging "
                                          "until it came back down.")
                  .arg(thermalLimit);
    return card("thermometer.medium", title, body);
}

Insight cycles(const DayReport& r, std::optional<int> cycleCount) {
    QString body = r.cyclesUsed < busyCycles
                       ? QCoreApplication::translate("Insights", "No measurable impact.")
                       : QCoreApplication::translate("Insights", "A busy day for the battery.");
    // A known total is appended: "No measurable impact. 312 cycles in total."
    if (cycleCount)
        body = QCoreApplication::translate("Insights", "%1 %2 cycles in total.").arg(body).arg(*cycleCount);
    return card("arrow.triangle.2.circlepath",
                QCoreApplication::translate("Insights", "%1 cycle used").arg(Fmt::oneDecimal(r.cyclesUsed)),
                body);
}

Insight held(const DayReport& r, int limit) {
    return card("leaf.fill",
                QCoreApplication::translate("Insights", "%1 under your limit").arg(duration(r.cappedMinutes)),
                QCoreApplication::translate(
                    "Insights", "Time Tovrin held the charge below %1% instead of letting it climb.")
                    .arg(limit));
}

Insight forecast(const DayReport& r, std::optional<int> healthPercent, std::int64_t daysRecorded) {
    if (daysRecorded < daysBeforeProjection || !healthPercent) {
        // Ten recorded days leave 4 more; a negative count is read as 0, which leaves 14. A
        // remainder of 1 or less picks the singular text.
        const std::int64_t remaining = daysBeforeProjection - std::max<std::int64_t>(daysRecorded, 0);
        const QString body =
            remaining <= 1
                ? QCoreApplication::translate("Insights",
                                              "One more day of readings before your wear can be projected. "
                                              "Tovrin will not guess on your behalf.")
                : QCoreApplication::translate("Insights",
                                              "%1 more days of readings before your wear can be projected. "
                                              "Tovrin will not guess on your behalf.")
                      .arg(static_cast<qlonglong>(remaining));
        return card("sparkles", QCoreApplication::translate("Insights", "Health projection"), body, true);
    }
    const double health = *healthPercent;
    // Health 90 with score 50 loses 3 + 2, giving 85; without a limit it gives 82. Both results
    // are floored at 0 and truncated, so 84.9 shows as 84.
    const double projected =
        std::max(0.0, health - (double(r.stress.score) / 100 * stressYearlyLoss + baseYearlyLoss));
    const double unlimited = std::max(0.0, health - unlimitedYearlyLoss);
    return card(
        "sparkles",
        QCoreApplication::translate("Insights", "Projection: %1% in 12 months")
            .arg(static_cast<qlonglong>(std::trunc(projected))),
        QCoreApplication::translate("Insights", "With your current habits. With no charge limit: %1%.")
            .arg(static_cast<qlonglong>(std::trunc(unlimited))),
        true);
}

} // namespace

std::vector<Insight> insights(const DayReport& report, int limit, int thermalLimit,
                              std::optional<int> cycleCount, std::optional<int> healthPercent,
                              std::int64_t daysRecorded) {
    // The placeholder stands alone; no other card is built.
    if (report.samples.size() < 2)
        return {card("clock.arrow.circlepath",
                     QCoreApplication::translate("Insights", "The history has only just started"),
                     QCoreApplication::translate("Insights",
                                                 "Tovrin records the state of the battery continuously. The "
                                                 "journal fills up within the first few hours. Come back a "
                                                 "little later."))};
    std::vector<Insight> cards{fullCharge(report, limit)};
    if (report.maxTemp) cards.push_back(heat(report, thermalLimit));
    if (report.cyclesUsed > noticeableCycles) cards.push_back(cycles(report, cycleCount));
    if (report.cappedMinutes > noticeableCappedMinutes) cards.push_back(held(report, limit));
    // The projection comes last every time, which makes two to five cards.
    cards.push_back(forecast(report, healthPercent, daysRecorded));
    return cards;
}

} // namespace app::HistoryAnalysis
