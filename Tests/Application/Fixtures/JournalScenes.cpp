/*
 * Builds synthetic battery history for QML fixtures. samples repeats one daily pattern for a named
 * scene: "empty", "hot", or any other name for the normal scene. rangeOf turns those samples into
 * the chart series, axis ticks and report for a day, week or month. All times count from the fixed
 * instant now. holdTheMacsClock publishes a clock anchor that pairs the current monotonic time
 * with now. registerType exposes the object to QML as a singleton.
 */
#include "JournalScenes.hpp"

#include "Logic/Analysis/DayReport.hpp"
#include "Logic/Chart/AxisTicks.hpp"
#include "Logic/Chart/HistoryRange.hpp"
#include "Logic/Time/LocalCalendar.hpp"
#include "Platform/Clock.hpp"
#include "Platform/Directories.hpp"

#include <QQmlEngine>
#include <algorithm>
#include <cmath>

using namespace app;

namespace {

const Instant now = instantFromSeconds(1773500400); // 2026-03-14 16:00 in the scenes' zone

// One day's readings every four minutes up to `until`: on the adapter at
// night, run down through the morning, charged back after lunch.
void addDay(std::vector<HistorySample>& out, Instant dayStart, Instant until, bool hot, int variation) {
    // A 4-minute step gives at most 360 readings a day; the break ends today's readings at now.
    for (int minute = 0; minute < 24 * 60; minute += 4) {
        const Instant at = dayStart + std::chrono::minutes(minute);
        if (at > until) break;
        const double h = minute / 60.0;
        HistorySample s;
        s.date = at;
        // Hot days top out at 100 with charging allowed, others hold at 80. The daily low runs
        // from 38 to 54 by variation: variation 14 gives a low of 52.
        const int top = hot ? 100 : 80;
        const int low = 38 + variation % 17;
        if (h < 8) {
            s.pct = top, s.plugged = true, s.state = hot ? ChargeWord::allow : ChargeWord::hold;
        } else if (h < 12.5) {
            // A straight run-down from top at 08:00 to low at 12:30: at 10:15 on a normal day with
            // a low of 52 this gives 80 - 28 * 2.25 / 4.5 = 66.
            s.pct = int(std::lround(top - (top - low) * (h - 8) / 4.5)), s.state = ChargeWord::allow;
        } else if (h < 14.5) {
            // A recharge over two hours back to top by 14:30; state keeps its default here.
            s.pct = int(std::lround(low + (top - low) * (h - 12.5) / 2)), s.plugged = true;
        } else {
            s.pct = top, s.plugged = true, s.state = hot ? ChargeWord::allow : ChargeWord::hold;
        }
        // The temperature follows half a sine wave over the day and peaks at noon: 43 on a hot
        // day, 33 otherwise.
        const double warm = hot ? 36 + 7 * std::sin(h / 24 * 3.14159) : 29 + 4 * std::sin(h / 24 * 3.14159);
        // Every third reading (minutes 8, 20, 32, and so on) gets no temperature, which leaves
        // gaps. The rest round to 0.1 and shift by 0, 0.4 or 0.8 by variation.
        if (minute % 12 != 8) s.temp = std::round(warm * 10) / 10 + (variation % 3) * 0.4;
        out.push_back(s);
    }
}

std::vector<HistorySample> samples(const QString& name, int days) {
    std::vector<HistorySample> out;
    if (name == QLatin1String("empty")) return out;
    const bool hot = name == QLatin1String("hot");
    for (int back = days - 1; back >= 0; --back) {
        // Days run oldest first. In the hot scene only days whose distance back is a multiple of 3
        // are hot, and back * 7 varies each day's low and temperature.
        const auto day = calendar::startOfDay(*calendar::addDays(now, -back));
        addDay(out, *day, now, hot && back % 3 == 0, back * 7);
    }
    return out;
}

QVariantList ticks(HistoryRange range, const ChartSeries& series) {
    QVariantList list;
    for (const auto& tick : axisTicks(range, series, now))
        list.append(QVariantMap{{"position", tick.position}, {"label", tick.label}, {"grid", tick.grid}});
    return list;
}

QVariantMap rangeOf(const QString& name, HistoryRange range) {
    const auto span = rangeSpan(range, now);
    // A month counts as 30 days of samples.
    const int days = range == HistoryRange::day ? 1 : range == HistoryRange::week ? 7 : 30;
    auto read = samples(name, days);
    const auto series = ChartSeries::build(read, span.from, span.to, span.buckets);
    return {{"rangeSeries", QVariant::fromValue(series)},
            {"rangeReport", QVariant::fromValue(HistoryAnalysis::report(std::move(read), now, 40))},
            {"axisTicks", ticks(range, series)}};
}

} // namespace

QVariantMap JournalScenes::history(const QString& name) {
    const bool empty = name == QLatin1String("empty");
    // daysRecorded is 21 for every non-empty scene, whatever samples were made.
    return {{"today", QVariantMap{{"todayReport",
                                   QVariant::fromValue(HistoryAnalysis::report(samples(name, 1), now, 40))},
                                  {"daysRecorded", empty ? 0 : 21}}},
            {"day", rangeOf(name, HistoryRange::day)},
            {"week", rangeOf(name, HistoryRange::week)},
            {"month", rangeOf(name, HistoryRange::month)}};
}

bool JournalScenes::holdTheMacsClock() {
    namespace clk = platform::clock;
    // The anchor file's directory is created first, so that it exists before publish.
    platform::makeDirectories(platform::directoryOf(clk::anchorFile()));
    clk::Anchor anchor;
    anchor.realAnchorNs = clk::realMonotonicNs();
    // Pairs this moment's real monotonic time with now, in nanoseconds since 1970.
    anchor.wallAnchorNs = std::llround(secondsSince1970(now) * 1e9);
    return clk::publish(anchor);
}

void JournalScenes::registerType() {
    // The QML engine takes ownership of each instance the factory returns.
    qmlRegisterSingletonType<JournalScenes>(
        "Tovrin.Fixtures", 1, 0, "JournalScenes",
        [](QQmlEngine*, QJSEngine*) -> QObject* { return new JournalScenes; });
}
