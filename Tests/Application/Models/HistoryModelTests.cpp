// The history model on a real Qt event loop, with the simulated Mac's clock
// running its ticks fast.
#include "Fixture/HistoryFixture.hpp"
#include "Logic/History/HistoryStore.hpp"
#include "MacSimFixture.hpp"
#include "Models/HistoryModel.hpp"
#include "Models/MacTime.hpp"
#include "QtLoop.hpp"

#include <QSignalSpy>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <semaphore>

using tovrin::test::MacSim;
using namespace app;

namespace {

// Converts the simulated Mac's clock reading (seconds from macNow) into an Instant, so the
// expected day and range spans come from the simulated clock rather than the host's.
Instant macInstant() {
    return instantFromSeconds(macNow());
}

// The day files, with every load counted.
struct CountingSource {
    // Atomic because the test reads them in its wait loops while the loaders run wherever the
    // model calls them.
    std::atomic<int> today{0}, range{0};

    // Wraps both day-file loaders so each call bumps its counter before delegating. The lambdas
    // capture `this`, so this CountingSource must outlive the returned HistorySource and any model
    // holding it.
    HistorySource source() {
        const auto files = HistorySource::dayFiles();
        return {
            [this, files](Instant now, int limit) {
                ++today;
                return files.today(now, limit);
            },
            [this, files](HistoryRange r, Instant now, int limit) {
                ++range;
                return files.range(r, now, limit);
            },
        };
    }
};

} // namespace

TEST(HistoryModel, ARefreshPublishesTodayThenTheRangeAndAsksForTheJournal) {
    // An afternoon: the day does not turn between the loads and the checks.
    MacSim mac("single-key", 60, {"--start", "2026-03-14T15:00"});
    ASSERT_TRUE(mac.running()) << mac.error();
    // Three days of densest-cadence history ending at the Mac's now. This makes daysRecorded 3 and
    // gives the week range more samples than today.
    test::writeHistory(HistoryStore::directory(), macInstant(), 3, test::Cadence::densest);
    QtLoop loop;
    HistoryModel history;
    // Before the first refresh the model holds empty state: no samples and no range report, so the
    // exposed property is null.
    EXPECT_EQ(history.todaySamples(), 0) << "nothing is read before the first refresh";
    EXPECT_FALSE(history.rangeReport());
    EXPECT_TRUE(history.property("rangeReport").isNull()) << "the pages fall back to today's report";

    // Records the order in which the signals fire: today's result must be published before the
    // range's.
    std::vector<std::string> order;
    QObject::connect(&history, &HistoryModel::todayChanged, [&] { order.push_back("today"); });
    QObject::connect(&history, &HistoryModel::rangeSeriesChanged, [&] { order.push_back("range"); });
    // Each historyReadyRequested carries one argument, the summary line of today's report, checked
    // below.
    QSignalSpy ready(&history, &HistoryModel::historyReadyRequested);
    // The 38 passed here reaches today's report as its thermalLimit.
    history.refresh(38);
    // Waits for a range report as well as idle, because the range is published last, as the order
    // check below confirms.
    ASSERT_TRUE(QtLoop::waitUntil([&] { return history.idle() && history.rangeReport(); }));

    EXPECT_EQ(order, (std::vector<std::string>{"today", "range"}));
    const auto now = macInstant();
    EXPECT_EQ(history.today().samples, HistoryStore::samplesOfDay(now));
    EXPECT_EQ(history.today().thermalLimit, 38);
    EXPECT_EQ(history.todayAtFull(), HistoryAnalysis::duration(history.today().stress.atFullMinutes));
    EXPECT_EQ(history.daysRecorded(), 3);
    // With three dense days written, the last-24-hours curve covers at least 23 hours.
    EXPECT_GE(history.sparklineHours(), 23.0);
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.at(0).at(0).toString(), HistoryAnalysis::summaryLine(history.today()));
    // The default range is the day, so the series starts where the day span starts.
    EXPECT_EQ(history.rangeSeries().start, rangeSpan(HistoryRange::day, now).from);
    // What the pages' rules are handed, as they are published.
    EXPECT_EQ(history.property("todayReport").value<DayReport>(), history.today());
    EXPECT_EQ(history.property("rangeReport").value<DayReport>(), *history.rangeReport());
    EXPECT_EQ(history.property("rangeSeries").value<ChartSeries>(), history.rangeSeries());

    // A range switch starts a range load only. The wait ends once the series start moves to the
    // week span's start.
    history.setRangeName(QStringLiteral("week"));
    ASSERT_TRUE(QtLoop::waitUntil([&] {
        return history.idle() && history.rangeSeries().start == rangeSpan(HistoryRange::week, now).from;
    }));
    EXPECT_EQ(history.rangeName(), QStringLiteral("week"));
    // The week report holds three days of samples, so it has more than today's.
    EXPECT_GT(history.rangeReport()->samples.size(), history.today().samples.size());
    EXPECT_EQ(history.axisTicks().size(), 7);
    EXPECT_EQ(ready.count(), 1) << "a range load asks nothing";

    // A second refresh reloads today, and the model asks again. Only the notifier keeps the
    // journal notice to one.
    history.refresh(38);
    ASSERT_TRUE(QtLoop::waitUntil([&] { return history.idle() && ready.count() == 2; }))
        << "asked again after every load of today; the notifier keeps it to once";
}

TEST(HistoryModel, WithoutAHistoryEveryLoadIsEmptyAndNothingIsAsked) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    HistoryModel history;
    QSignalSpy ready(&history, &HistoryModel::historyReadyRequested);
    // The range is set before any refresh, so the first range load is already the month's.
    history.setRangeName(QStringLiteral("month"));
    history.refresh(40);
    ASSERT_TRUE(QtLoop::waitUntil([&] { return history.idle() && history.rangeReport(); }));
    EXPECT_EQ(history.todaySamples(), 0);
    EXPECT_EQ(history.daysRecorded(), 0);
    EXPECT_EQ(history.sparklineHours(), 0);
    // With no day files, every load returns empty buckets and reports, and daysRecorded stays 0.
    EXPECT_TRUE(history.rangeSeries().buckets.empty());
    EXPECT_TRUE(history.rangeReport()->samples.empty());
    EXPECT_EQ(ready.count(), 0);
    // "year" is not a name the model accepts, so nothing starts and no wait is needed before the
    // check.
    history.setRangeName(QStringLiteral("year"));
    EXPECT_EQ(history.rangeName(), QStringLiteral("month")) << "an unknown range changes nothing";
}

TEST(HistoryModel, TheSlowTickReloadsTodayOnlyAndRunsOnceHoweverOftenItIsRefreshed) {
    MacSim mac("single-key", 1800); // 900 s of the Mac's time in half a second
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    CountingSource counts;
    // A null parent and the counting source, so every load is seen in counts.
    HistoryModel history(nullptr, counts.source());
    // Two back-to-back refreshes each load today and the range once, which leaves range at 2. The
    // slow tick must still start only once.
    history.refresh(40);
    history.refresh(40);
    const double start = macNow();
    // Waits for 2 refresh loads of today plus 3 tick loads. With one timer the third tick lands at
    // 3 tick periods. With two timers started together, two loads land at 1 period and two more at
    // 2 periods, so 5 would be reached near 2 periods and fail the bound below. The 0.95 leaves
    // slack for timing.
    ASSERT_TRUE(QtLoop::waitUntil([&] { return counts.today >= 2 + 3; }));
    const double elapsed = macNow() - start;
    ASSERT_TRUE(QtLoop::waitUntil([&] { return history.idle(); }));
    // Ticks never touch the range, so its count stays at the two refreshes.
    EXPECT_EQ(counts.range, 2) << "the tick reloads today only";
    EXPECT_GE(elapsed, 0.95 * 3 * HistoryModel::tickPeriod) << "one 900 s tick, not one per refresh";
}

TEST(HistoryModel, TheLiveTickReloadsTodayAndTheRangeUntilItIsTurnedOff) {
    MacSim mac("single-key", 1800);
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    CountingSource counts;
    HistoryModel history(nullptr, counts.source());
    // Turning live off while it is already off is a no-op and starts nothing.
    history.setLive(false); // without a live tick: nothing happens
    EXPECT_FALSE(history.live());
    // Turning live on twice must still leave one live timer.
    history.setLive(true);
    history.setLive(true);
    EXPECT_TRUE(history.live());
    const double start = macNow();
    // No refresh ran, so every range load here comes from the live tick. One timer needs about 4
    // live periods for 4 loads; a duplicate timer would get there in about 2. The 0.9 leaves
    // slack.
    ASSERT_TRUE(QtLoop::waitUntil([&] { return counts.range >= 4; }));
    EXPECT_GE(macNow() - start, 0.9 * 4 * HistoryModel::livePeriod)
        << "one live tick, however often turned on";
    // Each live tick loads today as well as the range.
    EXPECT_GE(counts.today, counts.range);

    history.setLive(false);
    EXPECT_FALSE(history.live());
    // Lets any load already in flight finish before taking the snapshot. Then five live periods of
    // Mac time pass with no new range load.
    ASSERT_TRUE(QtLoop::waitUntil([&] { return history.idle(); }));
    const int after = counts.range;
    const double stopped = macNow();
    ASSERT_TRUE(QtLoop::waitUntil([&] { return macNow() - stopped >= 5 * HistoryModel::livePeriod; }));
    EXPECT_EQ(counts.range, after) << "no live tick after it was turned off";
}

TEST(HistoryModel, ARangeLoadThatEndsAfterASwitchIsNeverShown) {
    // An afternoon: the test's month starts where the model's does.
    MacSim mac("single-key", 1, {"--start", "2026-03-14T15:00"});
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    // The semaphore starts at 0, so the week loader blocks in acquire until released. The test
    // relies on range loads running away from the thread calling setRangeName; otherwise the first
    // switch would never return.
    std::binary_semaphore weekMayEnd(0);
    std::atomic<int> rangeLoads{0};
    HistorySource source{
        [](Instant now, int limit) {
            // Today's load reads no files: an empty report with zero counts.
            return HistoryLoads::Today{HistoryAnalysis::report({}, now, limit), 0, 0};
        },
        [&](HistoryRange range, Instant now, int limit) {
            ++rangeLoads;
            if (range == HistoryRange::week) weekMayEnd.acquire();
            const auto span = rangeSpan(range, now);
            // An empty series over the range's own span, so the series start alone tells which
            // range was published.
            return HistoryLoads::Range{range, ChartSeries::build({}, span.from, span.to, span.buckets),
                                       HistoryAnalysis::report({}, now, limit)};
        },
    };
    HistoryModel history(nullptr, source);
    QSignalSpy shown(&history, &HistoryModel::rangeSeriesChanged);

    // The week load blocks while the month load finishes and is published first.
    history.setRangeName(QStringLiteral("week")); // slow
    history.setRangeName(QStringLiteral("month"));
    const auto monthStart = rangeSpan(HistoryRange::month, macInstant()).from;
    ASSERT_TRUE(QtLoop::waitUntil([&] { return history.rangeSeries().start == monthStart; }));
    // The week's result now arrives after the switch to month and must be dropped.
    weekMayEnd.release();
    ASSERT_TRUE(QtLoop::waitUntil([&] { return history.idle(); }));
    EXPECT_EQ(history.rangeSeries().start, monthStart) << "the week's result came too late to show";
    // Only the month's series was published; the late week result emitted nothing.
    EXPECT_EQ(shown.count(), 1);

    // Week, month, and this repeated month make 3 loads.
    history.setRangeName(QStringLiteral("month"));
    ASSERT_TRUE(QtLoop::waitUntil([&] { return history.idle(); }));
    EXPECT_EQ(rangeLoads, 3) << "assigning the range it holds reloads it";
}
