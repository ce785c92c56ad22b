/*
 * Checks JournalPages: a headline gets a full stop, the listed cards are every insight except the
 * trailing projection, and the projection sentence depends on whether two weeks of history exist.
 */
#include "Logic/Journal/JournalPages.hpp"
#include "Samples.hpp"

#include <gtest/gtest.h>

using namespace app;
using app::test::at;

namespace {

// A morning of readings: enough for every card, the projection last.
DayReport morning() {
    std::vector<HistorySample> samples;
    // 49 readings at 5-minute steps from 0 to 240, with the second argument falling from 80 to 56
    // and the flag on for the first two hours.
    for (int minute = 0; minute <= 240; minute += 5)
        samples.push_back(at(minute, 80 - minute / 10, ChargeWord::allow, minute < 120, 31));
    return HistoryAnalysis::report(samples, test::now, 40);
}

// Cycles and health are fixed at 312 and 95, so only days decides whether the projection waits.
std::vector<Insight> cardsFor(const DayReport& report, std::int64_t days) {
    return HistoryAnalysis::insights(report, 80, 40, 312, 95, days);
}

} // namespace

TEST(JournalPages, APageHeadlineEndsWithTheFullStop) {
    EXPECT_EQ(JournalPages::headline("Not enough readings yet"), "Not enough readings yet.");
}

TEST(JournalPages, PagesListEveryCardButTheProjectionInOrder) {
    const auto all = cardsFor(morning(), 20);
    ASSERT_GE(all.size(), 3u);
    ASSERT_TRUE(all.back().isProjection);
    const auto listed = JournalPages::listed(all);
    ASSERT_EQ(listed.size(), all.size() - 1);
    for (std::size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(listed[i].title, all[i].title);

    // The history that has only just started has one card and no projection.
    const auto early = HistoryAnalysis::report({at(0, 50)}, test::now, 40);
    // A single reading yields only the just-started card, and it is listed.
    EXPECT_EQ(JournalPages::listed(cardsFor(early, 1)).size(), 1u);
}

// At 13 days, the sentence is the waiting card's body alone. At 14, it is the projection's title
// and body joined by ". ". With one reading there is no projection card, so the caption text is
// used instead.
TEST(JournalPages, TheProjectionSentenceWaitsForTwoWeeks) {
    const auto report = morning();
    const auto waiting = cardsFor(report, 13);
    EXPECT_EQ(JournalPages::projectionSentence(waiting, 13, report), waiting.back().body);
    EXPECT_TRUE(JournalPages::projectionSentence(waiting, 13, report).startsWith("One more day"));

    const auto projected = cardsFor(report, 14);
    const auto sentence = JournalPages::projectionSentence(projected, 14, report);
    EXPECT_EQ(sentence, projected.back().title + ". " + projected.back().body);
    EXPECT_TRUE(sentence.startsWith("Projection: ")) << sentence.toStdString();

    // Without a projection card (fewer than two readings): the caption.
    const auto early = HistoryAnalysis::report({at(0, 50)}, test::now, 40);
    EXPECT_EQ(JournalPages::projectionSentence(cardsFor(early, 20), 20, early), "Waiting for readings");
}
