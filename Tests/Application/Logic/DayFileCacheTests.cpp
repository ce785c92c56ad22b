#include "Fixture/HistoryFixture.hpp"
#include "LocalZone.hpp"
#include "Logic/History/DayFileCache.hpp"
#include "Logic/History/HistoryStore.hpp"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace app;
namespace fs = std::filesystem;

namespace {

// Noon on 2026-03-14 in Paris; the file of that day.
const Instant middayOf14 = instantFromSeconds(1773486000);
const Instant startOf14 = instantFromSeconds(1773486000 - 12 * 3600);
const Instant endOf14 = instantFromSeconds(1773486000 + 12 * 3600 - 1);

std::string serviceLine(int minute, int pct) {
    return R"({"g":true,"p":)" + std::to_string(pct) + R"(,"s":"allow","t":)" +
           std::to_string(1773486000 + minute * 60) + "}\n";
}

void writeText(const fs::path& path, const std::string& text, std::ios::openmode mode = std::ios::trunc) {
    std::ofstream(path, std::ios::binary | std::ios::out | mode) << text;
}

// A modification time of its own, whatever the clock's granularity.
void stamp(const fs::path& path, long seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

} // namespace

// Whatever happens to the file between loads, the cache reads what the plain reader reads.
TEST(DayFileCache, ReadsWhatThePlainReaderReadsAsTheDayGoesOn) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    test::TemporaryDirectory dir;
    const auto file = dir.path() / "2026-03-14.jsonl";
    DayFileCache cache;
    const auto agree = [&](const char* step) {
        EXPECT_EQ(cache.samplesOfDay(middayOf14, dir.path()),
                  HistoryStore::samplesOfDay(middayOf14, dir.path()))
            << step;
        EXPECT_EQ(cache.samples(startOf14, endOf14, dir.path()),
                  HistoryStore::samples(startOf14, endOf14, dir.path()))
            << step;
    };
    agree("no file yet");
    writeText(file, serviceLine(0, 80) + serviceLine(1, 79));
    stamp(file, 1000);
    agree("first lines");
    // The service appends; a line may still be half written at a load.
    const std::string next = serviceLine(2, 78);
    writeText(file, next.substr(0, 20), std::ios::app);
    stamp(file, 1001);
    agree("half a line");
    writeText(file, next.substr(20) + serviceLine(3, 77), std::ios::app);
    stamp(file, 1002);
    agree("the line finished");
    EXPECT_EQ(cache.samplesOfDay(middayOf14, dir.path()).size(), 4u);

    // Rewritten the same size, shorter, or replaced by another file: read whole.
    writeText(file, serviceLine(0, 60) + serviceLine(1, 61) + serviceLine(2, 62) + serviceLine(3, 63));
    stamp(file, 1003);
    agree("rewritten the same size");
    writeText(file, serviceLine(0, 50));
    stamp(file, 1004);
    agree("rewritten shorter");
    const auto other = dir.path() / "other";
    writeText(other, serviceLine(0, 40) + serviceLine(5, 41) + serviceLine(6, 42));
    stamp(other, 1004);
    fs::rename(other, file);
    agree("replaced");
    // A rewrite that grew from a different start is not taken for an append.
    writeText(file, serviceLine(0, 30) + serviceLine(5, 31) + serviceLine(6, 32) + serviceLine(7, 33));
    stamp(file, 1005);
    agree("rewritten longer");

    // Bytes that are not UTF-8 appended later void the whole file, as in the plain reader.
    writeText(file, "\xff\n", std::ios::app);
    stamp(file, 1006);
    agree("not UTF-8");
    EXPECT_TRUE(cache.samplesOfDay(middayOf14, dir.path()).empty());
    fs::remove(file);
    agree("removed");

    // A runaway file (1 GB, sparse here) is not read: nothing, as in the plain reader.
    writeText(file, serviceLine(0, 20));
    stamp(file, 1007);
    agree("one line");
    fs::resize_file(file, std::uintmax_t(1) << 30);
    stamp(file, 1008);
    agree("1 GB");
    EXPECT_TRUE(cache.samplesOfDay(middayOf14, dir.path()).empty());
}

TEST(DayFileCache, KeepsAMonthOfDays) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    test::TemporaryDirectory dir;
    test::writeHistory(dir.path(), middayOf14, 40, test::Cadence::sparsest);
    const Instant from = instantFromSeconds(secondsSince1970(middayOf14) - 39 * 86'400);
    DayFileCache cache;
    // More days than it keeps: the oldest go, and every read still reads them all.
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(cache.samples(from, middayOf14, dir.path()),
                  HistoryStore::samples(from, middayOf14, dir.path()))
            << round;
}
