/*
 * Exercises how HistoryStore reads per-day JSONL files named after the local day. It covers which
 * lines of a day file become samples, how a text is split into lines, and which files are refused
 * outright. It also covers how a span gathers samples across day files and clock changes, and how
 * the summary counts day files and bytes. Files are built by hand in a temporary directory with
 * the helpers below, the zone is pinned to Europe/Paris, and samples are mostly compared by their
 * percent alone.
 */
#include "Fixture/HistoryFixture.hpp"
#include "LocalZone.hpp"
#include "Logic/History/HistoryLine.hpp"
#include "Logic/History/HistoryStore.hpp"
#include "Logic/Time/LocalCalendar.hpp"
#include "SystemRoot.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace app;
namespace fs = std::filesystem;

namespace {

// Noon on 2026-03-14 in Paris, a day without a change of clocks.
const Instant noon = instantFromSeconds(1773486000);

// Replaces the file's contents; binary mode keeps carriage returns and invalid UTF-8 bytes exactly
// as written.
void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// One well-formed service line ending in '\n', with the time truncated to whole seconds; the
// percent doubles as a tag that tells samples apart in the expectations.
std::string line(double t, int pct) {
    return R"({"g":true,"p":)" + std::to_string(pct) + R"(,"s":"allow","t":)" +
           std::to_string(std::int64_t(t)) + "}\n";
}

// Reduces samples to their percents, so expectations can be written as short integer lists.
std::vector<int> percents(const std::vector<HistorySample>& samples) {
    std::vector<int> out;
    for (const auto& s : samples)
        out.push_back(s.pct);
    return out;
}

} // namespace

// The history directory is a fixed path under whatever root the test harness reports as the system
// root.
TEST(HistoryStore, TheDirectoryLivesUnderTheSystemRoot) {
    EXPECT_EQ(HistoryStore::directory(),
              tovrin::test::systemRoot() / "Library/Application Support/Tovrin/history");
}

// Only the two complete objects yield samples, and they keep file order (81 before 80), not time
// order. The empty lines, the non-JSON text, the JSON array, the object missing fields and the
// final line cut off without an end are all skipped. The next day has no file, so it reads as
// empty.
TEST(HistoryStore, ADayKeepsTheLinesThatParseInFileOrder) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    test::TemporaryDirectory dir;
    const double t = secondsSince1970(noon);
    write(dir.path() / "2026-03-14.jsonl", line(t + 60, 81) + "\n\n" + "not json\n" + "[1,2]\n" +
                                               R"({"p":80})" + "\n" + line(t, 80) +
                                               std::string(R"({"g":true,"p":82,"s":"al)"));
    EXPECT_EQ(percents(HistoryStore::samplesOfDay(noon, dir.path())), (std::vector{81, 80}));
    EXPECT_TRUE(HistoryStore::samplesOfDay(instantFromSeconds(t + 86400), dir.path()).empty());
}

// The service's own lines are read with their ends found as they go, any
// other line is cut at its '\n' first: both give what each line gives alone.
TEST(HistoryStore, ATextReadsAsItsLinesReadOneByOne) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    const std::string a = R"({"ct":315,"g":true,"p":80,"s":"hold","t":1773497100,"wt":-52})";
    const std::string b = R"({"g":false,"p":7,"s":"allow","t":1773497160})";
    const std::string other = R"({ "t": 1773497220, "p": 79 })";
    const std::string texts[] = {
        a + "\n" + b + "\n",
        a + "\n" + b,                         // no line end after the last
        a + "\r\n" + b,                       // a carriage return: only the JSON reader takes it
        a + "\n" + other + "\n" + b + "\n",   // another layout between two of the service's
        a + "}\n" + b,                        // a damaged line
        a + b + "\n" + b,                     // two lines run together
        "\n\n" + a + "\n\n",                  // empty lines
        a.substr(0, 30) + "\n" + b,           // a line cut short
        a + "\n" + b.substr(0, b.size() - 1), // the last line still being written
    };
    // The expected samples come from cutting the text at every '\n' and parsing each piece alone,
    // so a piece may keep its '\r'. Because at runs to one past the size, a text that ends in '\n'
    // also yields an empty last piece. appendSamples must return true and give the same list, and
    // every text must still give at least one sample.
    for (const auto& text : texts) {
        std::vector<HistorySample> want;
        for (std::size_t at = 0; at <= text.size();) {
            const auto end = std::min(text.find('\n', at), text.size());
            if (const auto sample = parseHistoryLine(std::string_view(text).substr(at, end - at)))
                want.push_back(*sample);
            at = end + 1;
        }
        std::vector<HistorySample> read;
        EXPECT_TRUE(HistoryStore::appendSamples(text, read)) << text;
        EXPECT_EQ(read, want) << text;
        EXPECT_FALSE(want.empty()) << text;
    }
}

// Anything that is not a plain readable text file gives an empty result rather than an error: a
// missing directory, a directory in place of the day file, a FIFO, invalid UTF-8, and a file that
// is too large.
TEST(HistoryStore, WhatIsNotAReadableTextFileYieldsNothing) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    test::TemporaryDirectory dir;
    const double t = secondsSince1970(noon);
    EXPECT_TRUE(HistoryStore::samplesOfDay(noon, dir.path() / "missing").empty());

    fs::create_directory(dir.path() / "2026-03-14.jsonl");
    EXPECT_TRUE(HistoryStore::samplesOfDay(noon, dir.path()).empty());

    // Nobody writes into this FIFO: opening and reading it must not wait.
    ASSERT_EQ(::mkfifo((dir.path() / "2026-03-15.jsonl").c_str(), 0644), 0);
    // Opening a FIFO that has no writer normally blocks, so this call must return on its own, and
    // with nothing.
    EXPECT_TRUE(HistoryStore::samplesOfDay(instantFromSeconds(t + 86400), dir.path()).empty());

    // One byte that is not UTF-8 makes the whole file unreadable.
    write(dir.path() / "2026-03-16.jsonl", line(t + 2 * 86400, 80) + "{\"p\":80,\"s\":\"\xff\",\"t\":1}\n");
    // The first line is valid, yet one bad byte on the second line empties the whole result. With
    // a valid two-byte sequence in its place, the result has two samples. That shows the line with
    // time 1 is kept even though its time is not on this file's day.
    EXPECT_TRUE(HistoryStore::samplesOfDay(instantFromSeconds(t + 2 * 86400), dir.path()).empty());
    write(dir.path() / "2026-03-16.jsonl",
          line(t + 2 * 86400, 80) + "{\"p\":80,\"s\":\"\xc3\xa9\",\"t\":1}\n");
    EXPECT_EQ(HistoryStore::samplesOfDay(instantFromSeconds(t + 2 * 86400), dir.path()).size(), 2u);
    // Each of these byte sequences is invalid UTF-8, and any one of them after a valid line
    // empties the file's result.
    for (const char* bad : {"\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"}) {
        write(dir.path() / "2026-03-16.jsonl", line(t + 2 * 86400, 80) + bad + "\n");
        EXPECT_TRUE(HistoryStore::samplesOfDay(instantFromSeconds(t + 2 * 86400), dir.path()).empty());
    }

    // A 10 MB line is only a line that does not parse.
    write(dir.path() / "2026-03-17.jsonl",
          R"({"p":80,"t":1,"x":")" + std::string(10 << 20, 'a') + "\"\n" + line(t + 3 * 86400, 79));
    // The line of 10 << 20 = 10485760 letters fails to parse and is skipped, but the line after it
    // still gives its sample.
    EXPECT_EQ(percents(HistoryStore::samplesOfDay(instantFromSeconds(t + 3 * 86400), dir.path())),
              std::vector{79});

    // A runaway day file of 1 GB (sparse here) is not read at all.
    write(dir.path() / "2026-03-18.jsonl", line(t + 4 * 86400, 78));
    // resize_file extends the file to 1 << 30 bytes without writing data, which keeps the test
    // cheap. The store returns nothing for it, not even its valid first line.
    fs::resize_file(dir.path() / "2026-03-18.jsonl", std::uintmax_t(1) << 30);
    EXPECT_TRUE(HistoryStore::samplesOfDay(instantFromSeconds(t + 4 * 86400), dir.path()).empty());
}

// Span ends are inclusive and compare sample times, not files. From t to t + 3600 keeps 71 and 72
// but not 70 at t - 3600, and t - 1 to t + 86400 reaches into the next day's file for 73. A
// reversed span gives nothing, and so does an end as far out as 1e300 seconds.
TEST(HistoryStore, ASpanKeepsTheSamplesBetweenItsEnds) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    test::TemporaryDirectory dir;
    const double t = secondsSince1970(noon);
    write(dir.path() / "2026-03-14.jsonl", line(t - 3600, 70) + line(t, 71) + line(t + 3600, 72));
    write(dir.path() / "2026-03-15.jsonl", line(t + 86400, 73));
    const auto span = [&](double from, double to) {
        return percents(HistoryStore::samples(instantFromSeconds(from), instantFromSeconds(to), dir.path()));
    };
    EXPECT_EQ(span(t, t + 3600), (std::vector{71, 72}));
    EXPECT_EQ(span(t - 1, t + 86400), (std::vector{71, 72, 73}));
    EXPECT_EQ(span(t + 1, t), std::vector<int>{});
    EXPECT_EQ(span(t, 1e300), std::vector<int>{});
}

TEST(HistoryStore, ASpanAcrossSummerTimeVisitsEveryDayOnce) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    test::TemporaryDirectory dir;
    // 2026-03-28 to 03-30 (23 h on the 29th) and 2026-10-24 to 10-26 (25 h on the 25th).
    for (const auto& [first, count] : {std::pair{1774692000.0, 3}, std::pair{1792839600.0, 3}}) {
        // Each day gets one file holding one line at that day's instant, and the span runs from
        // the first day's start to the last day's instant. The expected list has one entry per
        // day, so a file missed or read twice around the 23-hour or 25-hour day fails the
        // comparison.
        std::vector<int> want;
        for (int i = 0; i < count; ++i) {
            const auto day = *calendar::addDays(instantFromSeconds(first), i);
            write(dir.path() / (*calendar::dayName(day) + ".jsonl"), line(secondsSince1970(day), 50 + i));
            want.push_back(50 + i);
        }
        const auto from = *calendar::startOfDay(instantFromSeconds(first));
        const auto to = *calendar::addDays(instantFromSeconds(first), count - 1);
        EXPECT_EQ(percents(HistoryStore::samples(from, to, dir.path())), want);
    }
}

TEST(HistoryStore, TheSummaryCountsEveryDayFile) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    test::TemporaryDirectory dir;
    EXPECT_EQ(HistoryStore::summary(dir.path() / "missing"), (HistoryStore::Summary{0, 0}));
    write(dir.path() / "2026-03-14.jsonl", "");
    write(dir.path() / "2026-03-15.jsonl", line(1, 80));
    write(dir.path() / "notes.txt", "ignored");
    fs::create_directory(dir.path() / "2026-03-16.jsonl");
    EXPECT_EQ(HistoryStore::summary(dir.path()),
              (HistoryStore::Summary{3, std::int64_t(line(1, 80).size())}));
}

TEST(HistoryStore, AGeneratedMonthReadsBackWhole) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    test::TemporaryDirectory dir;
    // writeHistory returns how many lines it wrote over the 30 days ending with noon's day.
    const auto lines = test::writeHistory(dir.path(), noon, 30, test::Cadence::sparsest);
    const auto from = *calendar::startOfDay(*calendar::addDays(noon, -29));
    // The span runs from the first day's midnight to one second before the midnight after noon's
    // day, so every written line falls inside it.
    const auto to = *calendar::addDays(*calendar::startOfDay(noon), 1) - std::chrono::duration<double>(1);
    EXPECT_EQ(HistoryStore::samples(from, to, dir.path()).size(), lines);
    EXPECT_EQ(HistoryStore::summary(dir.path()).days, 30);
}
