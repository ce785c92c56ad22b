/*
 * Builds the calibration page's whole view model for QML in one call. The settings model's "cal"
 * map is rebuilt as a CalibrationStatus. Each entry of the result then comes from the
 * CalibrationPage and CalibrationWords rules, read against that status and the facts QML binds.
 * ending() parses the map the same way for what is said when a run finishes.
 */
#include "App/Bridges/CalibrationRules.hpp"

#include "Logic/Calibration/CalibrationPage.hpp"
#include "Logic/Calibration/CalibrationWords.hpp"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <nlohmann/json.hpp>

namespace words = app::CalibrationWords;
namespace rules = app::CalibrationPage;
using Phase = app::CalibrationStatus::Phase;

namespace {

// The map goes to a QJsonObject, then to compact JSON text, then to nlohmann::json. Parsing with
// no callback and exceptions off gives a discarded value for malformed text instead of throwing.
app::CalibrationStatus statusOf(const QVariantMap& cal) {
    const auto text = QJsonDocument(QJsonObject::fromVariantMap(cal)).toJson(QJsonDocument::Compact);
    return app::CalibrationStatus(nlohmann::json::parse(text.toStdString(), nullptr, false));
}

// Each run row keeps the four fields QML lays out, in the order the rules give them.
QVariantList rows(const std::vector<rules::Row>& list) {
    QVariantList out;
    for (const auto& row : list)
        out.append(QVariantMap{
            {"label", row.label}, {"value", row.value}, {"accent", row.accent}, {"divider", row.divider}});
    return out;
}

// Any mark not named done or current leaves the switch and reads as "plain".
QString markName(rules::StepMark mark) {
    switch (mark) {
    case rules::StepMark::done:
        return QStringLiteral("done");
    case rules::StepMark::current:
        return QStringLiteral("current");
    case rules::StepMark::plain:
        break;
    }
    return QStringLiteral("plain");
}

} // namespace

QVariantMap CalibrationRules::page(const QVariantMap& calMap, const QVariantMap& facts) {
    const auto cal = statusOf(calMap);
    // Absent facts read as false, so a page missing canReachService counts as unreachable.
    const bool lockActive = facts.value("lockActive").toBool();
    const bool reachable = facts.value("canReachService").toBool();
    const QVariant cycles = facts.value("cycleCount");
    // hasRun chooses between first-time and repeat wording and decides whether measurement rows
    // exist.
    const bool hasRun = !cal.runs.empty();

    QVariantList steps;
    // Steps are numbered from 1 for display, while stepMark takes the zero-based index. The third
    // step shows "3" and passes i = 2.
    for (std::size_t i = 0; i < app::CalibrationStatus::steps.size(); ++i) {
        const auto step = app::CalibrationStatus::steps[i];
        steps.append(QVariantMap{{"number", QString::number(i + 1)},
                                 {"title", app::label(step, cal.drainTarget)},
                                 {"reason", app::reason(step)},
                                 {"mark", markName(rules::stepMark(cal.phase, i))}});
    }

    // Texts the rules leave out become empty strings. cycleCount reaches detail only when QML gave
    // a value, so an absent count is unknown rather than 0. measurement shows the latest run, and
    // history appears only from two runs on. startedAt is the start in seconds since 1970, for QML
    // to pass back to ending() unchanged.
    return {
        {"running", cal.phase != Phase::idle},
        {"headline", words::headline(cal)},
        {"stateLevel", hasRun ? QStringLiteral("ok") : QStringLiteral("off")},
        {"stateText", hasRun ? QCoreApplication::translate("CalibrationPage", "Last measured")
                             : QCoreApplication::translate("CalibrationPage", "Never calibrated")},
        {"detail", words::detail(cal, cycles.isValid() && !cycles.isNull() ? std::optional(cycles.toInt())
                                                                           : std::nullopt)},
        {"failure", cal.lastFailure ? cal.lastFailure->text() : QString()},
        {"startTitle", hasRun ? QCoreApplication::translate("CalibrationPage", "Calibrate again")
                              : QCoreApplication::translate("CalibrationPage", "Calibrate")},
        {"blocked", rules::blocked(reachable, lockActive)},
        {"startNote",
         rules::startNote(reachable, lockActive, facts.value("macOSMajor").toInt()).value_or(QString())},
        {"confirmation", rules::confirmation(cal.drainTarget)},
        {"measurement", hasRun ? rows(rules::measurementRows(cal.runs.back())) : QVariantList()},
        {"counter", rules::stepCounter(cal.phase)},
        {"announcement", rules::stepAnnouncement(cal.phase, cal.drainTarget)},
        {"stepTitle", app::label(cal.phase, cal.drainTarget)},
        {"reason", app::reason(cal.phase)},
        {"soak", cal.phase == Phase::soak},
        {"soakFraction", rules::soakFraction(cal)},
        {"soakText", rules::soakText(cal)},
        {"progress", words::progressLine(cal, facts.value("statusPct").toInt(), facts.value("limit").toInt())
                         .value_or(QString())},
        {"charge", facts.value("statusPct").toInt()},
        {"started", cal.startedAt ? rules::started(*cal.startedAt) : QString()},
        {"startedAt", cal.startedAt ? QVariant(app::secondsSince1970(*cal.startedAt)) : QVariant()},
        {"steps", steps},
        {"footnote", rules::stepsFootnote(cal.drainTarget)},
        {"history", cal.runs.size() >= 2 ? rows(rules::historyRows(cal)) : QVariantList()},
        {"trend", cal.trend().value_or(QString())},
    };
}

QString CalibrationRules::ending(const QVariantMap& cal, const QVariant& startedAt) {
    bool number = false;
    const double seconds = startedAt.toDouble(&number);
    return rules::endAnnouncement(statusOf(cal), number && !startedAt.isNull()
                                                     ? std::optional(app::instantFromSeconds(seconds))
                                                     : std::nullopt);
}
