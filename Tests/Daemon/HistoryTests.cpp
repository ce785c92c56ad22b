/*
 * Checks history recording: the skip rule that decides when a sample is due, the compact
 * key-sorted JSON line with temperatures in rounded tenths, local day names in a zone with summer
 * time, and the recorder that appends to one .jsonl file per local day and prunes old days. The
 * Recorder fixture wipes the system /Library and resets the log file and the global last-sample
 * state before each test, so the tests don't depend on their order.
 */
#include "Daemon/Files/LogFile.hpp"
#include "Daemon/History/DayName.hpp"
#include "Daemon/History/HistoryLine.hpp"
#include "Daemon/History/HistoryRecorder.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Platform/SysRoot.hpp"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using history::LastSample;
using platform::clock::Seconds;
using platform::clock::WallTime;
namespace fs = std::filesystem;

// A time zone with summer time, so that local days are not UTC days.
struct Paris {
    // After tzset, mktime and the day-name code interpret times in Paris local time.
    Paris() {
        ::setenv("TZ", "Europe/Paris", 1);
        ::tzset();
    }
};

// The static Paris object sets the zone on the first call. tm_isdst of -1 lets mktime decide
// whether summer time applies to the given date.
WallTime local(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    static Paris zone;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// By the rows, a state or adapter change is due at once. A percentage change waits until 55 s. A
// 0.5 °C change is due at 55 s but 0.3 °C only at 300 s. A reading of 0 counts as a change, and a
// negative elapsed time is never due.
TEST(HistorySkipRule, Table) {
    const LastSample last{78, "hold", true, 31.0};
    struct Row {
        const char* what;
        std::optional<LastSample> last;
        double since;
        LastSample now;
        bool due;
    } rows[] = {
        {"first sample of the process", std::nullopt, 0, last, true},
        {"nothing changed, 20 s", last, 20, last, false},
        {"state changed after 5 s", last, 5, {78, "allow", true, 31.0}, true},
        {"adapter changed after 5 s", last, 5, {78, "hold", false, 31.0}, true},
        {"percentage changed, 54 s", last, 54, {79, "hold", true, 31.0}, false},
        {"percentage changed, 55 s", last, 55, {79, "hold", true, 31.0}, true},
        {"0.5 °C warmer, 55 s", last, 55, {78, "hold", true, 31.5}, true},
        {"0.5 °C cooler, 55 s", last, 55, {78, "hold", true, 30.5}, true},
        {"0.3 °C, 299 s", last, 299, {78, "hold", true, 31.3}, false},
        {"0.3 °C, 300 s", last, 300, {78, "hold", true, 31.3}, true},
        {"temperature unreadable (0), 55 s", last, 55, {78, "hold", true, 0}, true},
        {"clock went back", last, -30, {79, "hold", true, 31.0}, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(history::sampleDue(r.last, Seconds(r.since), r.now), r.due) << r.what;
}

// ct and wt are the temperatures in tenths: 31.46 gives 315 and -7.25 gives -73, rounding half
// away from zero. Keys come sorted, absent temperatures drop their keys, hot appears only when
// true, and t drops the 700 ms.
TEST(HistoryLine, CompactSortedWithRoundedTenths) {
    const WallTime t = std::chrono::system_clock::from_time_t(1773480605) + 700ms;
    EXPECT_EQ(history::line({t, 78, "hold", true, false, 31.46, -7.25}),
              "{\"ct\":315,\"g\":true,\"p\":78,\"s\":\"hold\",\"t\":1773480605,\"wt\":-73}\n");
    EXPECT_EQ(history::line({t, 5, "allow", false, true, std::nullopt, std::nullopt}),
              "{\"g\":false,\"hot\":true,\"p\":5,\"s\":\"allow\",\"t\":1773480605}\n");

    struct Row {
        double value;
        int64_t tenths;
    } rows[] = {{31.46, 315}, {0.25, 3},    {-0.25, -3}, {31.44, 314},
                {-7.25, -73}, {-7.24, -72}, {0.04, 0},   {12.0, 120}};
    for (const auto& r : rows)
        EXPECT_EQ(history::tenths(r.value), r.tenths) << r.value;
}

// The first two times straddle local midnight. dayStart accepts only a real yyyy-mm-dd date, so
// wrong widths, separators, signs and impossible days such as February 30 all give nothing.
TEST(HistoryDayName, LocalDaysOfTheSystemZone) {
    EXPECT_EQ(history::dayName(local(2026, 3, 14, 23, 59, 59)), "2026-03-14");
    EXPECT_EQ(history::dayName(local(2026, 3, 15, 0, 0, 0)), "2026-03-15");
    EXPECT_EQ(history::dayStart("2026-03-15"), local(2026, 3, 15, 0));
    EXPECT_EQ(history::dayStart("2026-03-29"), local(2026, 3, 29, 0)); // summer time begins that night
    for (const char* notADate : {"notes", "2026-3-15", "2026-02-30", "2026-13-01", "2026-03-1x", "",
                                 "20260315", "2026/03/15", "+026-03-15"})
        EXPECT_FALSE(history::dayStart(notADate)) << notADate;
}

// Every test starts like a fresh process: no files under /Library, no last sample, no prune day
// and not purged.
struct Recorder : ::testing::Test {
    void SetUp() override {
        fs::remove_all(platform::systemPath("/Library"));
        LogFile::reset(platform::systemPath("/Library/Logs/Tovrin"), LogFile::defaultCap);
        gLastSample.reset();
        gLastSampleTime = distantPast;
        gLastPruneDay.clear();
        gPurged = false;
    }
    static fs::path dir() { return platform::systemPath(constants::historyDir); }
    static std::vector<std::string> lines(const std::string& day) {
        std::ifstream in(dir() / (day + ".jsonl"));
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    static std::string log() {
        std::ifstream in(platform::systemPath("/Library/Logs/Tovrin/daemon.log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void touch(const std::string& name) {
        fs::create_directories(dir());
        std::ofstream(dir() / name) << "";
    }
    // Adapter is always true and hot always false; only the time, percentage, state and
    // temperature vary.
    void record(WallTime at, int pct, const char* state, std::optional<double> temp = 30.0) {
        recordSampleAt(at, pct, state, true, false, temp, cfg);
    }
    Settings cfg;
};

TEST_F(Recorder, WritesPerTheSkipRuleIntoANewFileOfMode0644) {
    const WallTime t0 = local(2026, 3, 14, 10);
    record(t0, 78, "hold");
    // Written lines: t0; t0+25s, because the state changed; t0+80s, which is 55 s after the last
    // write and carries a new percentage. That makes three lines.
    record(t0 + 20s, 78, "hold");        // nothing new
    record(t0 + 25s, 78, "allow");       // a state change: at once
    record(t0 + 60s, 79, "allow", 31.0); // 35 s after the last: waits
    record(t0 + 80s, 79, "allow", 31.0); // 55 s
    const auto written = lines("2026-03-14");
    ASSERT_EQ(written.size(), 3u);
    // The default temperature of 30.0 becomes ct 300, and no wt key appears.
    EXPECT_EQ(written[0], "{\"ct\":300,\"g\":true,\"p\":78,\"s\":\"hold\",\"t\":" +
                              std::to_string(std::chrono::system_clock::to_time_t(t0)) + "}");
    EXPECT_NE(written[2].find("\"p\":79"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat((dir() / "2026-03-14.jsonl").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(::stat(dir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(Recorder, TheFirstLineAfterMidnightGoesToTheNewDayAndPrunes) {
    // By this test, a day file stays while it is fewer than seven days older than the current day:
    // on the 14th the 7th goes and the 8th stays.
    cfg.historyDays = 7;
    touch("2026-03-07.jsonl");
    touch("2026-03-08.jsonl");
    record(local(2026, 3, 13, 23, 58), 78, "hold");
    EXPECT_TRUE(fs::exists(dir() / "2026-03-07.jsonl")); // the 13th keeps the 7th
    record(local(2026, 3, 14, 0, 3), 77, "hold");
    EXPECT_EQ(lines("2026-03-13").size(), 1u);
    EXPECT_EQ(lines("2026-03-14").size(), 1u);
    EXPECT_FALSE(fs::exists(dir() / "2026-03-07.jsonl"));
    EXPECT_TRUE(fs::exists(dir() / "2026-03-08.jsonl"));
    EXPECT_NE(log().find("history pruned: 2026-03-07.jsonl"), std::string::npos) << log();

    // Later lines of the same day do not prune again.
    touch("2026-03-01.jsonl");
    record(local(2026, 3, 14, 0, 10), 76, "allow");
    EXPECT_TRUE(fs::exists(dir() / "2026-03-01.jsonl"));
}

// Retention under seven days, even a negative one, acts as seven. Names that aren't real dates, or
// that end in another extension, are never removed.
TEST_F(Recorder, RetentionIsNeverUnderSevenDaysAndNamesThatAreNotDatesStay) {
    const WallTime now = local(2026, 3, 13, 10);
    struct Row {
        long long days;
        const char* kept;
        const char* gone;
    } rows[] = {
        {3, "2026-03-07.jsonl", "2026-03-06.jsonl"},
        {-5, "2026-03-07.jsonl", "2026-03-06.jsonl"},
        {365, "2025-03-14.jsonl", "2025-03-12.jsonl"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.days);
        for (const char* name : {r.kept, r.gone, "notes.jsonl", "2020-01-01.txt", "2020-02-30.jsonl"})
            touch(name);
        pruneHistoryAt(now, r.days);
        EXPECT_TRUE(fs::exists(dir() / r.kept));
        EXPECT_FALSE(fs::exists(dir() / r.gone));
        for (const char* name : {"notes.jsonl", "2020-01-01.txt", "2020-02-30.jsonl"})
            EXPECT_TRUE(fs::exists(dir() / name)) << name;
    }
}

TEST_F(Recorder, APruneThatFailsIsLoggedAsAFailure) {
    // A non-empty directory under an old day's name can't be removed, which forces the failure
    // path.
    fs::create_directories(dir() / "2020-01-01.jsonl" /
                           "inside"); // a directory with content cannot be removed
    pruneHistoryAt(local(2026, 3, 13, 10), 7);
    EXPECT_TRUE(fs::exists(dir() / "2020-01-01.jsonl"));
    // A failed removal is logged only as a failure, never also as pruned.
    EXPECT_EQ(log().find("history pruned"), std::string::npos) << log();
    EXPECT_NE(log().find("history prune failed: 2020-01-01.jsonl"), std::string::npos) << log();
}

TEST_F(Recorder, NothingWhenHistoryIsOffOrTheDataWasPurged) {
    const WallTime t0 = local(2026, 3, 14, 10);
    cfg.history = false;
    record(t0, 78, "hold");
    cfg.history = true;
    gPurged = true;
    record(t0 + 1s, 78, "allow");
    // Neither the disabled call nor the purged one may create the history directory.
    EXPECT_FALSE(fs::exists(dir()));
    gPurged = false;
    record(t0 + 2s, 78, "allow"); // the first line still comes
    EXPECT_EQ(lines("2026-03-14").size(), 1u);
}

TEST_F(Recorder, ALinkOrPipeInPlaceOfTheDayFileIsNeverWrittenThrough) {
    fs::create_directories(dir());
    const auto target = platform::systemPath("/elsewhere");
    std::ofstream(target) << "";
    fs::create_symlink(target, dir() / "2026-03-14.jsonl");
    // With no reader, an ordinary open of this FIFO for writing would block, so the record call
    // must return without waiting on it.
    ASSERT_EQ(::mkfifo((dir() / "2026-03-15.jsonl").c_str(), 0644), 0);
    record(local(2026, 3, 14, 10), 78, "hold");
    record(local(2026, 3, 15, 10), 78, "hold");
    EXPECT_EQ(fs::file_size(target), 0u);
    EXPECT_NE(gLastSample, std::nullopt); // counted as an attempt
}

} // namespace
