/*
 * Checks the date formatting in Fmt and the local calendar helpers with the Paris zone set by
 * LocalZone in each test, so results do not depend on the machine's settings. The calendar tests
 * cover the two clock-change days, whose days last 23 and 25 hours, times in the skipped or
 * repeated hour, instants too large or not a number, and how many calendar days a span touches.
 */
#include "LocalZone.hpp"
#include "Logic/Format/Fmt.hpp"
#include "Logic/Time/LocalCalendar.hpp"

#include <gtest/gtest.h>

using namespace app;

namespace {
// 2026-03-14 15:05:00 in Paris (UTC+1).
const Instant afternoon = instantFromSeconds(1773497100);
} // namespace

TEST(DateFormat, SkeletonsAreLocalizedForTheInterfaceLanguage) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    struct Case {
        const char* skeleton;
        const char* text;
    };
    // A skeleton names fields, not layout: the formatter orders and punctuates them for the
    // English interface, so dMMMjm puts the month before the day and adds a comma. The narrow
    // no-break space before PM is turned into a plain space before comparing.
    const Case cases[] = {
        {"j", "3 PM"},
        {"jm", "3:05 PM"},
        {"EEEEdMMMM", "Saturday, March 14"},
        {"dMMMjm", "Mar 14, 3:05 PM"},
        {"EEEjm", "Sat 3:05 PM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fmt::dateFromSkeleton(afternoon, c.skeleton).replace(QChar(0x202F), ' '), c.text)
            << c.skeleton;
    // A pattern is used as written, unlike a skeleton.
    EXPECT_EQ(Fmt::dateFromPattern(afternoon, "EEE"), "Sat");
    EXPECT_EQ(Fmt::mediumDate(afternoon), "Mar 14, 2026");
    EXPECT_EQ(Fmt::shortTime(afternoon).replace(QChar(0x202F), ' '), "3:05 PM");
    // An instant the calendar cannot place formats as an empty string.
    EXPECT_EQ(Fmt::dateFromSkeleton(instantFromSeconds(1e300), "jm"), "");
}

TEST(LocalCalendar, DaysFollowLocalMidnightAcrossSummerTime) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    // 2026-03-29: clocks go from 02:00 to 03:00; 2026-10-25: from 03:00 back to 02:00.
    const auto march = instantFromSeconds(1774778400);   // 2026-03-29 12:00 CEST
    const auto october = instantFromSeconds(1792926000); // 2026-10-25 12:00 CET
    const auto marchStart = calendar::startOfDay(march);
    const auto octoberStart = calendar::startOfDay(october);
    ASSERT_TRUE(marchStart && octoberStart);
    // Adding one day moves to the next local midnight, not 24 hours on, so the spring day is 23
    // hours long and the autumn day 25.
    EXPECT_EQ(secondsBetween(*marchStart, *calendar::addDays(*marchStart, 1)), 23 * 3600);
    EXPECT_EQ(secondsBetween(*octoberStart, *calendar::addDays(*octoberStart, 1)), 25 * 3600);
    EXPECT_EQ(calendar::dayName(march), "2026-03-29");
    EXPECT_EQ(calendar::dayName(*calendar::addDays(*octoberStart, 1)), "2026-10-26");
    // 02:00 does not exist on the March day: the next existing time, 03:00, is taken.
    EXPECT_EQ(secondsBetween(*marchStart, *calendar::hourOnDay(*marchStart, 2)), 2 * 3600);
    EXPECT_EQ(secondsBetween(*marchStart, *calendar::hourOnDay(*marchStart, 3)), 2 * 3600);
    // 02:00 occurs twice in October: the first one.
    EXPECT_EQ(secondsBetween(*octoberStart, *calendar::hourOnDay(*octoberStart, 2)), 2 * 3600);
    // 03:00 lies four hours past midnight because the hour from 02:00 to 03:00 happens twice.
    EXPECT_EQ(secondsBetween(*octoberStart, *calendar::hourOnDay(*octoberStart, 3)), 4 * 3600);
    // Out-of-range and NaN instants give no value instead of a day.
    EXPECT_FALSE(calendar::startOfDay(instantFromSeconds(1e300)));
    EXPECT_FALSE(calendar::dayName(instantFromSeconds(std::numeric_limits<double>::quiet_NaN())));
}

TEST(LocalCalendar, ASpanCountsTheDaysItReachesInto) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    const auto midnight = *calendar::startOfDay(afternoon); // 2026-03-14 00:00
    const auto nextMidnight = *calendar::addDays(midnight, 1);
    struct Case {
        const char* span;
        Instant from, to;
        std::optional<int> days;
    };
    // A span counts each calendar day it reaches into: one second past midnight reaches a second
    // day, and 30 minutes past the seventh midnight reaches an eighth. Empty and backward spans
    // count 0, and an end the calendar cannot place gives no count.
    const Case cases[] = {
        {"midnight to midnight", midnight, nextMidnight, 1},
        {"the afternoon to a second past midnight", afternoon, nextMidnight + std::chrono::seconds(1), 2},
        {"midnight to a week later at 00:30", midnight,
         *calendar::addDays(midnight, 7) + std::chrono::minutes(30), 8},
        {"a moment to itself", afternoon, afternoon, 0},
        {"backwards", nextMidnight, midnight, 0},
        {"to a moment the calendar cannot place", midnight, instantFromSeconds(1e300), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calendar::daysSpanned(c.from, c.to), c.days) << c.span;
}
