/*
 * Serves the Today and Long memory pages: words from a day's or a range's report, and the chart's
 * drawing geometry. Reports and series reach QML as opaque QVariants and come back here. reportOf
 * and seriesOf unwrap them, and a variant holding anything else becomes an empty value. today()
 * and memory() share insightsFor and cards, so both pages list insights alike. plot(), the scales,
 * axisLabels(), readout() and readoutBox() turn ChartGeometry's results into maps and point lists
 * sized to the width and height QML passes.
 */
#include "App/Bridges/JournalRules.hpp"

#include "Logic/Analysis/Insights.hpp"
#include "Logic/Chart/ChartGeometry.hpp"
#include "Logic/Journal/JournalPages.hpp"
#include "Logic/Journal/JournalWords.hpp"
#include "Logic/Time/Instant.hpp"
#include "Platform/Clock.hpp"

#include <QPolygonF>
#include <chrono>

namespace geometry = app::ChartGeometry;

namespace {

// An absent map key gives an invalid QVariant, and QML's null gives a null one; neither counts as
// given.
bool given(const QVariant& value) {
    return value.isValid() && !value.isNull();
}

// Keeps an absent or null fact apart from 0, so a missing value reaches the rules as unknown.
std::optional<int> optionalInt(const QVariantMap& facts, const char* key) {
    const QVariant value = facts.value(QLatin1String(key));
    if (!given(value)) return std::nullopt;
    return value.toInt();
}

// A variant that cannot convert gives a default report instead of failing; seriesOf below does the
// same for series.
app::DayReport reportOf(const QVariant& value) {
    return value.canConvert<app::DayReport>() ? value.value<app::DayReport>() : app::DayReport{};
}

app::ChartSeries seriesOf(const QVariant& value) {
    return value.canConvert<app::ChartSeries>() ? value.value<app::ChartSeries>() : app::ChartSeries{};
}

// limit, thermalLimit and daysRecorded read as 0 when absent; only cycle count and health may be
// passed as unknown.
std::vector<app::Insight> insightsFor(const app::DayReport& report, const QVariantMap& facts) {
    return app::HistoryAnalysis::insights(
        report, facts.value("limit").toInt(), facts.value("thermalLimit").toInt(),
        optionalInt(facts, "cycleCount"), optionalInt(facts, "healthPercent"),
        facts.value("daysRecorded").toLongLong());
}

// Only the insights that JournalPages::listed returns become cards, in the order it gives.
QVariantList cards(const std::vector<app::Insight>& insights) {
    QVariantList list;
    for (const auto& card : app::JournalPages::listed(insights))
        list.append(QVariantMap{{"icon", card.icon}, {"title", card.title}, {"body", card.body}});
    return list;
}

QPolygonF polygon(const std::vector<geometry::Point>& points) {
    QPolygonF out;
    out.reserve(qsizetype(points.size()));
    for (const auto& p : points)
        out.append({p.x, p.y});
    return out;
}

QString alignName(geometry::Align align) {
    switch (align) {
    case geometry::Align::leading:
        return QStringLiteral("leading");
    case geometry::Align::trailing:
        return QStringLiteral("trailing");
    case geometry::Align::centre:
        break;
    }
    return QStringLiteral("centre");
}

} // namespace

QVariantMap JournalRules::today(const QVariant& value, const QVariantMap& facts) {
    const auto report = reportOf(value);
    // The Mac's time: the simulated Mac's day, not the host's.
    const auto now = app::instantFromSeconds(
        std::chrono::duration<double>(platform::clock::now().time_since_epoch()).count());
    // The headline goes through JournalPages::headline so both pages format it the same way.
    return {{"headline", app::JournalPages::headline(report.headline())},
            {"sentence", app::DayWords::narrative(report, now, facts.value("protectedSeconds").toDouble())},
            {"insights", cards(insightsFor(report, facts))}};
}

QVariantMap JournalRules::memory(const QVariant& rangeReport, const QVariant& todayReport,
                                 const QString& rangeName, const QVariantMap& facts) {
    // Today's words until the first range load has arrived.
    const auto report = reportOf(given(rangeReport) ? rangeReport : todayReport);
    // An unrecognised range name falls back to the week range.
    const auto range = app::historyRange(rangeName.toStdString()).value_or(app::HistoryRange::week);
    // Insights are computed once and feed both the projection sentence and the cards.
    const auto insights = insightsFor(report, facts);
    return {{"headline", app::JournalPages::headline(app::RangeWords::headline(report, range))},
            {"sentence", app::JournalPages::projectionSentence(
                             insights, facts.value("daysRecorded").toLongLong(), report)},
            {"insights", cards(insights)}};
}

// Plugged-in bands scale run.start by the width: a start of 0.25 on a 400-wide chart gives x =
// 100, with the band's width from bandWidth.
QVariantMap JournalRules::plot(const QVariant& value, int limit, const QVariantList& axis, double width,
                               double height) {
    const auto series = seriesOf(value);
    QVariantList bands;
    for (const auto& run : geometry::pluggedRuns(series))
        bands.append(QVariantMap{{"x", run.start * width}, {"width", geometry::bandWidth(run, width)}});
    QVariantList guides;
    // A tick yields a guide only when drawsGuide accepts its position and grid flag. The guide's x
    // is position times width, so 0.5 at width 400 gives 200.
    for (const auto& tick : axis) {
        const auto map = tick.toMap();
        if (geometry::drawsGuide({map.value("position").toDouble(), {}, map.value("grid").toBool()}))
            guides.append(map.value("position").toDouble() * width);
    }
    // dot starts as null, so the key exists even when no lines are drawn.
    QVariantMap result{{"lines", geometry::drawsLines(series)},
                       {"bands", bands},
                       {"guides", guides},
                       {"limitY", geometry::percentY(limit, height)},
                       {"dot", QVariant()}};
    // Without lines, the map goes back with no charge, area or temperature entries.
    if (!geometry::drawsLines(series)) return result;
    // Straight runs are dropped before both the line and the area are built, so the two share one
    // outline.
    const auto charge = geometry::withoutStraightRuns(geometry::chargePoints(series, width, height));
    QPolygonF area = polygon(charge);
    // The area closes the charge line down to the bottom edge. With points (0,40) and (400,20) at
    // height 200, the ring is (0,200), (0,40), (400,20), (400,200), and back to (0,200).
    area.prepend({charge.front().x, height});
    area.append({charge.back().x, height});
    area.append(area.front());
    result.insert("charge", QVariant::fromValue(polygon(charge)));
    result.insert("area", QVariant::fromValue(area));
    result.insert("temperature",
                  QVariant::fromValue(polygon(geometry::temperaturePoints(series, width, height))));
    // The dot is replaced only when latestDot finds a point; otherwise it stays null.
    if (const auto dot = geometry::latestDot(series, width, height))
        result.insert("dot", QVariantMap{{"x", dot->x}, {"y", dot->y}});
    return result;
}

// Each tick's label text passes through unchanged; axisLabel gives its centre and whether it
// aligns leading, centre or trailing.
QVariantList JournalRules::axisLabels(const QVariantList& axis, double width) {
    QVariantList labels;
    for (const auto& tick : axis) {
        const auto map = tick.toMap();
        const auto place = geometry::axisLabel(map.value("position").toDouble(), width);
        labels.append(QVariantMap{
            {"text", map.value("label")}, {"x", place.centre}, {"align", alignName(place.align)}});
    }
    return labels;
}

// Marks at 0, 50 and 100, placed by percentY, the same mapping plot uses for limitY.
QVariantList JournalRules::percentScale(double height) {
    QVariantList values;
    for (int p : {0, 50, 100})
        values.append(QVariantMap{{"text", QString::number(p)}, {"y", geometry::percentY(p, height)}});
    return values;
}

// Marks at 20, 35 and 50 degrees, each placed by temperatureY, with a degree sign added to the
// text.
QVariantList JournalRules::temperatureScale(double height) {
    QVariantList values;
    for (int t : {20, 35, 50})
        values.append(QVariantMap{{"text", QString::number(t) + QStringLiteral("°")},
                                  {"y", geometry::temperatureY(t, height)}});
    return values;
}

// An empty map means nothing is near the pointer. A missing temperature becomes an empty string.
QVariantMap JournalRules::readout(const QVariant& value, double pointerX, double width, double height) {
    const auto shown = geometry::readout(seriesOf(value), pointerX, width, height);
    if (!shown) return {};
    return {{"x", shown->marker.x},
            {"y", shown->marker.y},
            {"time", shown->time},
            {"percent", shown->percent},
            {"temperature", shown->temperature.value_or(QString())}};
}

QVariantMap JournalRules::readoutBox(double x, double y, double width, double height, double boxWidth) {
    const auto place = geometry::readoutBox({x, y}, width, height, boxWidth);
    return {{"left", place.left}, {"centreY", place.centreY}};
}

// Of the report, only its minutes at full charge are used; an unconvertible report gives the
// default's value.
QString JournalRules::summary(const QVariant& series, const QVariant& report) {
    return geometry::summary(seriesOf(series), reportOf(report).stress.atFullMinutes);
}
