/*
 * Shapes the journal's words and cards for the Today and Long memory pages: headlines get the
 * language's full stop, lists drop the projection card, and the Long memory sentence uses the
 * projection card or, without one, the day caption.
 */
#include "Logic/Journal/JournalPages.hpp"

#include "Logic/Format/Fmt.hpp"
#include "Logic/Journal/JournalWords.hpp"

#include <algorithm>

namespace app::JournalPages {
namespace {
constexpr std::int64_t projectedDays = 14; // the projection card's own threshold
} // namespace

QString headline(const QString& text) {
    return text + Fmt::fullStop();
}

std::vector<Insight> listed(std::vector<Insight> insights) {
    std::erase_if(insights, [](const Insight& card) { return card.isProjection; });
    return insights;
}

QString projectionSentence(const std::vector<Insight>& insights, std::int64_t daysRecorded,
                           const DayReport& report) {
    const auto card =
        std::find_if(insights.begin(), insights.end(), [](const Insight& c) { return c.isProjection; });
    if (card == insights.end()) return JournalCaption::text(report);
    // From 14 recorded days the title leads, joined by ". " to the body; at 13 the body stands
    // alone.
    if (daysRecorded >= projectedDays) return card->title + QStringLiteral(". ") + card->body;
    return card->body;
}

} // namespace app::JournalPages
