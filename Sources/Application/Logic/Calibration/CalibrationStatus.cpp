/*
 * Parses the charge service's calibration JSON into a CalibrationStatus and turns it into
 * sentences. The constructor reads every field through number, integral, moment and phaseIn. These
 * turn missing, mistyped, fractional or out-of-bounds values into absent or idle, so damaged input
 * leaves the defaults in place. Runs are kept oldest first: trend compares the first with the
 * last, while verdict and macOSGap look only at the last. phaseNames maps phases to and from their
 * names in the JSON.
 */
#include "Logic/Calibration/CalibrationStatus.hpp"

#include <QCoreApplication>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace app {
namespace {

using Phase = CalibrationStatus::Phase;

// Each phase with its JSON name; name and calibrationPhase both search this table, in opposite
// directions.
constexpr std::array<std::pair<Phase, std::string_view>, 6> phaseNames{{
    {Phase::idle, "idle"},
    {Phase::fill, "fill"},
    {Phase::drain, "drain"},
    {Phase::refill, "refill"},
    {Phase::soak, "soak"},
    {Phase::restore, "restore"},
}};

// Past these a figure can only come from a damaged file; it reads as absent.
constexpr double latestStatusSeconds = 1e11;
constexpr double largestCapacity = 1e12;      // mAh, so value / design × 100 stays exact enough
constexpr double secondsPerMonth = 2'592'000; // months of 30 days
// Differences between the gauge's before and after capacities up to this size count as no change.
constexpr std::int64_t gaugeTolerance = 24;   // mAh

std::optional<double> number(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    // Missing keys, non-numbers and non-finite values all read as absent.
    if (found == object.end() || !found->is_number()) return std::nullopt;
    const double value = found->get<double>();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> integral(const nlohmann::json& object, const char* key, double largest) {
    const auto value = number(object, key);
    // Only whole numbers within ±largest pass: 4500.0 does, while 4500.5 and 2e12 with a 1e12
    // bound do not. The bound also keeps the cast within int64.
    if (!value || std::floor(*value) != *value || std::fabs(*value) > largest) return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

std::optional<Instant> moment(const nlohmann::json& object, const char* key) {
    const auto value = number(object, key);
    // Timestamps beyond ±1e11 seconds read as absent.
    if (!value || std::fabs(*value) > latestStatusSeconds) return std::nullopt;
    return instantFromSeconds(*value);
}

Phase phaseIn(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return Phase::idle;
    // Missing, non-string and unknown names all read as idle.
    return calibrationPhase(found->get_ref<const std::string&>()).value_or(Phase::idle);
}

CalibrationStatus::Run runFrom(const nlohmann::json& object) {
    CalibrationStatus::Run run;
    // A run without a usable time gets a default-constructed Instant. Each capacity is absent on
    // its own when damaged, leaving the others intact.
    run.at = moment(object, "at").value_or(Instant{});
    run.beforeRaw = integral(object, "beforeRaw", largestCapacity);
    run.afterRaw = integral(object, "afterRaw", largestCapacity);
    run.afterNominal = integral(object, "afterNominal", largestCapacity);
    run.design = integral(object, "design", largestCapacity);
    run.cyclesAfter = integral(object, "cyclesAfter", largestCapacity);
    return run;
}

std::int64_t roundedAway(double value) {
    // std::round takes halves away from zero: 95.5 → 96, −2.5 → −3.
    return static_cast<std::int64_t>(std::round(value));
}

} // namespace

std::string_view name(Phase phase) {
    for (const auto& [value, text] : phaseNames)
        if (value == phase) return text;
    // Reached only for a value that is not in the table.
    return "idle";
}

std::optional<Phase> calibrationPhase(std::string_view text) {
    for (const auto& [value, known] : phaseNames)
        if (known == text) return value;
    return std::nullopt;
}

CalibrationStatus::CalibrationStatus(const nlohmann::json& cal) {
    // A non-object leaves every member at its default.
    if (!cal.is_object()) return;
    phase = phaseIn(cal, "phase");
    startedAt = moment(cal, "startedAt");
    soakBanked = number(cal, "soakBanked").value_or(0);
    // soakSeconds changes only for a whole positive count, and drainTarget only for a whole number
    // from 1 to 100.
    if (const auto soak = integral(cal, "soakSeconds", latestStatusSeconds); soak && *soak > 0)
        soakSeconds = double(*soak);
    // The drain floor is a percentage; anything past 100 is damage.
    if (const auto target = integral(cal, "drainTarget", 100); target && *target > 0) drainTarget = *target;

    if (const auto list = cal.find("runs"); list != cal.end() && list->is_array()) {
        // Runs are taken all or nothing: if any element is not an object, runs stays empty.
        bool allObjects = true;
        for (const auto& element : *list)
            allObjects = allObjects && element.is_object();
        if (allObjects)
            for (const auto& element : *list)
                runs.push_back(runFrom(element));
    }

    // Two shapes are read. An object needs a string reason and also carries its phase. A bare
    // string becomes the reason "legacy", with the string kept as the text. Any other shape leaves
    // no failure.
    if (const auto failure = cal.find("lastFailure"); failure != cal.end()) {
        if (failure->is_object()) {
            const auto why = failure->find("reason");
            if (why != failure->end() && why->is_string())
                lastFailure =
                    Failure{QString::fromStdString(why->get<std::string>()), phaseIn(*failure, "phase"), {}};
        } else if (failure->is_string()) {
            lastFailure = Failure{QStringLiteral("legacy"), Phase::idle,
                                  QString::fromStdString(failure->get<std::string>())};
        }
    }
}

std::optional<std::int64_t> CalibrationStatus::Run::pct(std::optional<std::int64_t> capacity) const {
    // A design of 0 or below yields nothing, so there is no division by zero; 4800 of 5000 → 96.
    if (!capacity || !design || *design < 1) return std::nullopt;
    return roundedAway(double(*capacity) / double(*design) * 100);
}

QString CalibrationStatus::Failure::text() const {
    if (reason == QLatin1String("stalled")) {
        // The step number is the phase's 1-based place in steps. A stalled failure marked idle,
        // which is not a step, gets the sentence without a number.
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i] == phase)
                return QCoreApplication::translate("CalibrationStatus",
                                                   "Nothing moved for three days at step %1. The run was "
                                                   "stopped, and the battery went back to your limit.")
                    .arg(i + 1);
        return QCoreApplication::translate(
            "CalibrationStatus",
            "Nothing moved for three days. The run was stopped, and the battery went back to your limit.");
    }
    // An object whose reason is "legacy" has no legacyText and falls through to the general
    // sentence.
    if (reason == QLatin1String("legacy") && legacyText) return *legacyText;
    return QCoreApplication::translate("CalibrationStatus", "The run stopped before it could finish.");
}

std::optional<QString> CalibrationStatus::trend() const {
    if (runs.size() < 2) return std::nullopt;
    const auto& first = runs.front();
    const auto& last = runs.back();
    // The oldest and newest runs both need an after capacity and a design, and there must be at
    // least two runs.
    if (!first.afterRaw || !last.afterRaw) return std::nullopt;
    const auto firstPct = first.pct(first.afterRaw);
    const auto lastPct = last.pct(last.afterRaw);
    if (!firstPct || !lastPct) return std::nullopt;
    const double months = secondsBetween(first.at, last.at) / secondsPerMonth;
    // Half a month is the minimum; the negated test also rejects a NaN span.
    if (!(months >= 0.5)) return std::nullopt;

    QString span;
    // Spans of 12 months or more are given in rounded years: 17 months → 1 year, 18 → 2 years.
    // Shorter spans use rounded months, so 11.6 reads as 12 months.
    if (months >= 12) {
        const auto years = roundedAway(months / 12);
        span = years == 1 ? QCoreApplication::translate("CalibrationStatus", "1 year")
                          : QCoreApplication::translate("CalibrationStatus", "%1 years").arg(years);
    } else {
        const auto whole = roundedAway(months);
        span = whole == 1 ? QCoreApplication::translate("CalibrationStatus", "1 month")
                          : QCoreApplication::translate("CalibrationStatus", "%1 months").arg(whole);
    }
    // The loss is judged in mAh, not in percentage. Example: first 5000 and last 4700, both of a
    // 5000 design, gives lost 300 mAh: 100% down to 94%.
    if (*last.afterRaw >= *first.afterRaw)
        return QCoreApplication::translate(
                   "CalibrationStatus",
                   "Measured over %1, your capacity hasn't dropped. It's holding at %2%.")
            .arg(span)
            .arg(*lastPct);
    return QCoreApplication::translate("CalibrationStatus",
                                       "Measured over %1, you've lost %2 mAh: %3% down to %4%.")
        .arg(span)
        .arg(*first.afterRaw - *last.afterRaw)
        .arg(*firstPct)
        .arg(*lastPct);
}

std::optional<QString> CalibrationStatus::verdict() const {
    if (runs.empty() || !runs.back().beforeRaw || !runs.back().afterRaw) return std::nullopt;
    // With before 5100 and after 4900, d = −200, which reads as over by 200 mAh.
    const auto d = *runs.back().afterRaw - *runs.back().beforeRaw;
    if (std::llabs(d) <= gaugeTolerance)
        return QCoreApplication::translate(
            "CalibrationStatus",
            "The gauge came back with the number it started with, so it was already telling the truth.");
    if (d < 0)
        return QCoreApplication::translate("CalibrationStatus", "The gauge had been reading over by %1 mAh.")
            .arg(-d);
    return QCoreApplication::translate("CalibrationStatus", "The gauge had been reading under by %1 mAh.")
        .arg(d);
}

std::optional<QString> CalibrationStatus::macOSGap() const {
    if (runs.empty()) return std::nullopt;
    const auto& last = runs.back();
    const auto raw = last.pct(last.afterRaw);
    const auto nominal = last.pct(last.afterNominal);
    // Needs the last run's raw and nominal after capacities and its design; equal percentages give
    // nothing.
    if (!raw || !nominal || *raw == *nominal) return std::nullopt;
    return QCoreApplication::translate("CalibrationStatus",
                                       "System Settings says %1%, which is Apple's smoothed figure. %2% is "
                                       "what the cells reported after the sweep.")
        .arg(*nominal)
        .arg(*raw);
}

QString label(Phase phase, std::int64_t drainTarget) {
    switch (phase) {
    case Phase::idle:
        return QCoreApplication::translate("CalibrationStatus", "Idle");
    case Phase::fill:
        return QCoreApplication::translate("CalibrationStatus", "Charge to 100%");
    case Phase::drain:
        return QCoreApplication::translate("CalibrationStatus", "Run down to %1%").arg(drainTarget);
    case Phase::refill:
        return QCoreApplication::translate("CalibrationStatus", "Back up to 100%");
    case Phase::soak:
        return QCoreApplication::translate("CalibrationStatus", "Hold full, then finish");
    case Phase::restore:
        return QCoreApplication::translate("CalibrationStatus", "Back to your limit");
    }
    // Every enumerator returns inside the switch; this covers values outside the enum.
    return {};
}

QString reason(Phase phase) {
    switch (phase) {
    case Phase::idle:
        return {};
    case Phase::fill:
        return QCoreApplication::translate("CalibrationStatus",
                                           "Gives the gauge a known ceiling to measure down from.");
    case Phase::drain:
        return QCoreApplication::translate("CalibrationStatus",
                                           "This is the measurement. It has to run in one go, so charging "
                                           "stays off even while you're plugged in.");
    case Phase::refill:
        return QCoreApplication::translate(
            "CalibrationStatus",
            "A gauge publishes what it learned on the way back to full, not at the bottom.");
    case Phase::soak:
        return QCoreApplication::translate("CalibrationStatus",
                                           "Charging tapers off at the end. Sitting there is what lets it "
                                           "finish, so full gets marked as full.");
    case Phase::restore:
        return QCoreApplication::translate("CalibrationStatus",
                                           "Leaving a battery at 100% is what you bought Tovrin to avoid.");
    }
    return {};
}

} // namespace app
