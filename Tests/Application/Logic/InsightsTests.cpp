/*
 * Checks the insight cards HistoryAnalysis builds from a day report: their order, icons, titles
 * and bodies, and the thresholds that decide whether a card appears at all. Most tests start from
 * a quiet two-reading report, set one report field by hand, and read the cards through a helper
 * that fixes the other inputs. When a projection card is present, it comes last.
 */
#include "Logic/Analysis/Insights.hpp"
#include "Samples.hpp"

#include <gtest/gtest.h>

using namespace app;
using app::test::at;
using app::test::now;
using W = ChargeWord;

namespace {

// Two readings are enough to leave the just-started state, and nothing notable happens in them.
DayReport quietDay() {
    return HistoryAnalysis::report({at(0, 60), at(5, 60)}, now, 40);
}

// Defaults give a limit of 80, no cycle count, no health reading and three days of history. The
// fixed 40 is the threshold the heat card names.
std::vector<Insight> cards(const DayReport& r, int limit = 80, std::optional<int> cycles = std::nullopt,
                           std::optional<int> health = std::nullopt, std::int64_t days = 3) {
    return HistoryAnalysis::insights(r, limit, 40, cycles, health, days);
}

} // namespace

// With zero or one reading, the only card is the just-started one, and it is not a projection.
TEST(Insights, TheHistoryHasOnlyJustStarted) {
    for (auto samples : {std::vector<HistorySample>{}, std::vector{at(0, 50)}}) {
        const auto list = cards(HistoryAnalysis::report(samples, now, 40));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].icon, "clock.arrow.circlepath");
        EXPECT_EQ(list[0].title, "The history has only just started");
        EXPECT_FALSE(list[0].isProjection);
    }
}

// A quiet day gives exactly the full-charge card and the projection. Ids differ between two cards,
// and also between two builds of the same report, so an id names one build of a card, not its
// content.
TEST(Insights, AQuietDayHasTheFullChargeCardAndTheProjection) {
    const auto list = cards(quietDay());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].title, "No time spent at 100%");
    EXPECT_EQ(list[0].body,
              "The battery never reached 100%. That is the number one wear factor, and today it is at zero.");
    EXPECT_TRUE(list[1].isProjection);
    EXPECT_NE(list[0].id, list[1].id);
    EXPECT_NE(cards(quietDay())[0].id, list[0].id);
}

// The body counts charge stops, with "once" for one. With 45 minutes at full, the card turns into
// a warning. A limit of 100 gets a suggested limit of 80%, while a limit of 60 sees 60% repeated.
TEST(Insights, FullChargeCard) {
    auto r = quietDay();
    r.chargeStops = 1;
    EXPECT_TRUE(cards(r)[0].body.startsWith("Charging stopped at 80% once."));
    r.chargeStops = 3;
    EXPECT_TRUE(cards(r)[0].body.startsWith("Charging stopped at 80% 3 times."));
    r.stress.atFullMinutes = 45;
    const std::pair<int, const char*> limits[] = {{100, "80%"}, {60, "60%"}};
    for (const auto& [limit, suggested] : limits) {
        const auto card = cards(r, limit)[0];
        EXPECT_EQ(card.icon, "exclamationmark.triangle.fill");
        EXPECT_EQ(card.title, "45 min at 100%");
        EXPECT_TRUE(card.body.contains(QString("A limit at ") + suggested)) << card.body.toStdString();
    }
}

// The heat card is second. 40.0 is reported as above the 40 threshold, so the comparison is
// inclusive, while 39.9 is below it. Given a peak time, the title also says around when the peak
// happened.
TEST(Insights, HeatCard) {
    auto r = quietDay();
    r.maxTemp = 40.0;
    auto list = cards(r);
    EXPECT_EQ(list[1].title, "Peak of 40.0 °C");
    EXPECT_TRUE(list[1].body.startsWith("Above the 40 °C threshold"));
    r.maxTemp = 39.9;
    r.maxTempDate = now;
    list = cards(r);
    EXPECT_TRUE(list[1].title.startsWith("Peak of 39.9 °C around ")) << list[1].title.toStdString();
    EXPECT_TRUE(list[1].body.startsWith("Well below the 40 °C threshold"));
}

// 0.05 cycles adds no card, while 0.06 adds one whose title shows 0.1, rounded to one decimal.
// From 0.6 the body calls the day busy, and a known cycle count is appended to it. The held card
// appears from 6 capped minutes, not 5, and sits before the projection.
TEST(Insights, CyclesAndHeldCards) {
    struct Case {
        double cycles;
        std::optional<int> count;
        std::optional<const char*> body;
    };
    const Case cases[] = {
        {0.05, {}, std::nullopt},
        {0.06, {}, "No measurable impact."},
        {0.59, {}, "No measurable impact."},
        {0.6, {}, "A busy day for the battery."},
        {0.6, 312, "A busy day for the battery. 312 cycles in total."},
    };
    for (const auto& c : cases) {
        auto r = quietDay();
        r.cyclesUsed = c.cycles;
        const auto list = cards(r, 80, c.count);
        if (!c.body) {
            EXPECT_EQ(list.size(), 2u);
            continue;
        }
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[1].body, *c.body);
        EXPECT_EQ(list[1].title, QString("%1 cycle used").arg(c.cycles == 0.06 ? "0.1" : "0.6"));
    }
    auto r = quietDay();
    r.cappedMinutes = 5;
    EXPECT_EQ(cards(r).size(), 2u);
    r.cappedMinutes = 6;
    const auto list = cards(r);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].title, "6 min under your limit");
    EXPECT_EQ(list[1].body, "Time Tovrin held the charge below 80% instead of letting it climb.");
}

// Before 14 days, the projection only counts the days left: 13 days gives one more and 10 gives 4
// more. With no health reading, it keeps waiting even at 30 days. From 14 days it projects 12
// months ahead from the stress score: 95 with score 50 gives 90% (87% with no limit), 90 with
// score 25 gives 86% (82%), and the result never drops below 0%.
TEST(Insights, HealthProjection) {
    struct Case {
        std::int64_t days;
        std::optional<int> health;
        std::int64_t score;
        const char* title;
        const char* body;
    };
    const char* oneDay =
        "One more day of readings before your wear can be projected. Tovrin will not guess on your behalf.";
    const Case cases[] = {
        {13, 95, 0, "Health projection", oneDay},
        {10, 95, 0, "Health projection",
         "4 more days of readings before your wear can be projected. Tovrin will not guess on your behalf."},
        {30, std::nullopt, 0, "Health projection", oneDay},
        {14, 95, 50, "Projection: 90% in 12 months", "With your current habits. With no charge limit: 87%."},
        {14, 5, 100, "Projection: 0% in 12 months", "With your current habits. With no charge limit: 0%."},
        {14, 90, 25, "Projection: 86% in 12 months", "With your current habits. With no charge limit: 82%."},
    };
    for (const auto& c : cases) {
        auto r = quietDay();
        r.stress.score = c.score;
        const auto card = cards(r, 80, std::nullopt, c.health, c.days).back();
        EXPECT_TRUE(card.isProjection);
        EXPECT_EQ(card.icon, "sparkles");
        EXPECT_EQ(card.title, c.title) << c.days;
        EXPECT_EQ(card.body, c.body) << c.days;
    }
}
