#pragma once

#include "Logic/Mac/MacFacts.hpp"

#include <QString>
#include <optional>

// The This Mac page's sentences: the verdict and the line under it, every
// piece's explanation and the history's size.
namespace app::MacWords {

QString headline(const Checkup& checkup);
QString subline(const MacFacts& facts);

QString explanation(Checkup::Piece piece, const MacFacts& facts);
QString serviceExplanation(const MacFacts& facts);
// The explanation of the service turns to the danger colour for a failed step.
bool serviceExplanationAlarms(const MacFacts& facts);

// "1 day · 12 KB", "3 days · 1.2 MB", also for 0 days.
QString historyText(const HistoryStore::Summary& summary);

// The update checker's state and the promise that nothing installs by
// itself, as two sentences of the interface language.
QString updatesExplanation(const QString& status, bool japanese);

// "Charge service", "Limit verified", ...
QString pieceTitle(Checkup::Piece piece);

} // namespace app::MacWords
