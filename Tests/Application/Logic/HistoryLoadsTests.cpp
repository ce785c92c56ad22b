/*
 * Checks HistoryLoads against day files written into a temporary directory. It covers how many
 * hours of the last day the sparkline spans and whether that counts as ready, and whether today
 * and each range read the same samples HistoryStore gives for their own spans. It also checks that
 * a missing history directory yields empty results. Each test first pins the local zone to
 * Europe/Paris, because day file names and day boundaries come from the local calendar.
 */
#include "Fixture/HistoryFixture.hpp"
#include "LocalZone.hpp"
#include "Logic/History/HistoryLoads.hpp"
#include "Logic/History/HistoryStore.hpp"
#include "Logic/Time/LocalCalendar.hpp"

#include <fstream>
#include <gtest/gtest.h>

using namespace app;
namespace fs = std::filesystem;

namespace {

// 14:00 on 2026-03-14 in Paris.
const Instant now = instantFromSeconds(1773493200);

// Appends one minimal JSON line per time to the file named after that time's local day, so that
// readings on different days land in different files and several times can share one file. The
// time is truncated to whole seconds, and every time is assumed to have a day name.
void writeLines(const fs::path& dir, const std::vector<double>& times) {
    fs::create_directories(dir);
    for (const double t : times) {
        const auto day = calendar::dayName(instantFromSeconds(t));
        std::ofstream(dir / (*day + ".jsonl"), std::ios::app)
            << R"({"g":true,"p":80,"s":"hold","t":)" << std::int64_t(t) << "}\n";
    }
}

} // namespace

// The span runs from the earliest to the latest reading inside the 24 hours before now, with both
// ends inclusive. Readings at now minus 23 h and at now give 23 h, the smallest span that counts
// as ready, while 23 h less one second does not. Readings 24 h apart still give 24.
TEST(HistoryLoads, TheJournalIsReadyOnceTheLast24HoursSpan23Hours) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    const double t = secondsSince1970(now);
    struct Case {
        std::vector<double> times;
        double hours;
        bool ready;
    } cases[] = {
        {{}, 0, false},
        {{t - 600}, 0, false},
        {{t - 22 * 3600 - 59 * 60, t}, 22 + 59 / 60.0, false},
        {{t - 23 * 3600, t - 1}, 23 - 1 / 3600.0, false},
        {{t - 23 * 3600, t}, 23, true},
        // Older readings are not the last 24 hours; later ones are not read yet.
        {{t - 30 * 3600, t - 2 * 3600, t + 3600}, 0, false},
        {{t - 86'400, t}, 24, true},
    };
    for (const auto& c : cases) {
        test::TemporaryDirectory dir;
        writeLines(dir.path(), c.times);
        // A fresh directory for each case means only that case's readings are read.
        const auto load = HistoryLoads::today(now, 40, dir.path());
        EXPECT_NEAR(load.sparklineHours, c.hours, 1e-9) << c.times.size() << " readings";
        EXPECT_EQ(HistoryLoads::coversADay(load.sparklineHours), c.ready) << c.hours;
    }
}

// Both loaders are compared with direct HistoryStore reads. Today uses the samples of now's own
// day, and report.thermalLimit echoes the 38 passed in. Each range's series covers its whole span,
// but its samples are read only from the span's start up to now, so no sample later than now
// appears.
TEST(HistoryLoads, TodayAndEachRangeReadTheirOwnDays) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    test::TemporaryDirectory dir;
    test::writeHistory(dir.path(), now, 40, test::Cadence::sparsest);
    const auto today = HistoryLoads::today(now, 38, dir.path());
    EXPECT_EQ(today.days, 40);
    EXPECT_EQ(today.report.thermalLimit, 38);
    EXPECT_EQ(today.report.samples, HistoryStore::samplesOfDay(now, dir.path()));

    for (const auto range : {HistoryRange::day, HistoryRange::week, HistoryRange::month}) {
        const auto span = rangeSpan(range, now);
        const auto load = HistoryLoads::range(range, now, 38, dir.path());
        EXPECT_EQ(load.range, range);
        EXPECT_EQ(load.series.start, span.from);
        EXPECT_EQ(load.series.end, span.to);
        EXPECT_EQ(load.report.samples, HistoryStore::samples(span.from, now, dir.path())) << name(range);
        EXPECT_EQ(load.report.samples.back().date <= now, true) << "nothing after now";
    }
}

// A directory that does not exist reads as no history at all: no samples, zero days, zero hours,
// and a range series with no buckets.
TEST(HistoryLoads, WithoutAHistoryEverythingIsEmpty) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    test::TemporaryDirectory dir;
    const auto today = HistoryLoads::today(now, 40, dir.path() / "absent");
    EXPECT_TRUE(today.report.samples.empty());
    EXPECT_EQ(today.days, 0);
    EXPECT_EQ(today.sparklineHours, 0);
    const auto range = HistoryLoads::range(HistoryRange::month, now, 40, dir.path() / "absent");
    EXPECT_TRUE(range.series.buckets.empty());
    EXPECT_TRUE(range.report.samples.empty());
}
