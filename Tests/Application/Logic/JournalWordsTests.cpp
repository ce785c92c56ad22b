/*
 * Checks the day narrative, the protected-time total, the caption and the range headlines built
 * from day reports. Each report comes from made(), which builds a real report and then overwrites
 * the fields the words read.
 */
#include "Logic/Journal/JournalWords.hpp"
#include "Samples.hpp"

#include <cmath>
#include <gtest/gtest.h>

using namespace app;
using app::test::at;
using app::test::now;
using W = ChargeWord;

namespace {

// The report is built from samples copies of one reading. One copy leaves it in its waiting state,
// while two are enough for the overwritten minutes at full, peak and capped minutes to be used.
DayReport made(std::int64_t atFull, std::optional<double> maxTemp, std::int64_t capped, int samples = 2) {
    DayReport r =
        HistoryAnalysis::report(std::vector<HistorySample>(std::size_t(samples), at(0, 50)), now, 40);
    r.stress.atFullMinutes = atFull;
    r.maxTemp = maxTemp;
    r.cappedMinutes = capped;
    return r;
}

} // namespace

// The protected total is appended only from one hour up: 3600 adds it and 3599 does not, and a NaN
// or infinite total adds nothing. 95 minutes reads "1h 35 min", and 200000 s, which is 2 days and
// 27200 s, reads "2d 7h".
TEST(JournalWords, Narrative) {
    const QString title = dayTitle(now) + ".";
    EXPECT_EQ(DayWords::narrative(made(0, {}, 0, 1), now, 0), title + " Waiting for readings.");
    EXPECT_EQ(DayWords::narrative(made(0, {}, 0, 1), now, 3600),
              title + " Waiting for readings. In all, it has protected your battery for 1h 0 min.");
    EXPECT_EQ(DayWords::narrative(made(0, {}, 5), now, 3599), title + " Never at 100%.");
    EXPECT_EQ(DayWords::narrative(made(95, 33.46, 240), now, 200'000),
              title + " 1h 35 min at 100%, peak at 33.5 °C. Tovrin held your limit for 4h. In all, it has "
                      "protected your battery for 2d 7h.");
    EXPECT_EQ(DayWords::narrative(made(0, {}, 0), now, std::nan("")), title + " Never at 100%.");
    EXPECT_EQ(DayWords::narrative(made(0, {}, 0), now, HUGE_VAL), title + " Never at 100%.");
}

// Below two days the total shows hours and minutes, truncated, so 172799 s is 47h 59 min. From
// 172800 s it shows days and hours. A value too large gives an empty string.
TEST(JournalWords, ProtectedTotal) {
    const std::pair<double, const char*> cases[] = {{3600, "1h 0 min"},
                                                    {171'000, "47h 30 min"},
                                                    {172'800, "2d 0h"},
                                                    {172'799, "47h 59 min"},
                                                    {1e300, ""}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(DayWords::protectedTotal(seconds), text) << seconds;
}

TEST(JournalWords, Caption) {
    // One reading gives the waiting caption whatever the other fields hold, and the peak part
    // appears only when a peak exists.
    EXPECT_EQ(JournalCaption::text(made(95, 33.5, 0, 1)), "Waiting for readings");
    EXPECT_EQ(JournalCaption::text(made(95, 33.5, 0)), "1h 35 min at 100% · peak 33.5 °C");
    EXPECT_EQ(JournalCaption::text(made(0, {}, 0)), "0 min at 100%");
}

TEST(JournalWords, RangeHeadlines) {
    struct Case {
        DayReport report;
        HistoryRange range;
        const char* text;
    };
    // Too few readings decide first. Then 30 minutes at full outweighs heat, since 29 with 40 °C
    // is hot but 30 is not. Then 40 °C or more is hot and anything below is calm. The day range is
    // worded as a week.
    const Case cases[] = {
        {made(60, 50, 0, 1), HistoryRange::month, "Not enough readings yet"},
        {made(29, 40, 0), HistoryRange::week, "A hot week for the battery"},
        {made(29, 40, 0), HistoryRange::month, "A hot month for the battery"},
        {made(30, 40, 0), HistoryRange::week, "A week too often at full charge"},
        {made(30, {}, 0), HistoryRange::month, "A month too often at full charge"},
        {made(0, 39.9, 0), HistoryRange::day, "A calm week for the battery"},
        {made(0, {}, 0), HistoryRange::month, "A calm month for the battery"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RangeWords::headline(c.report, c.range), c.text) << c.text;
}
