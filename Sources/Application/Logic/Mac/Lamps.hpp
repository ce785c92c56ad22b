#pragma once

#include "Logic/Checkup/Checkup.hpp"

#include <QString>
#include <optional>

// The This Mac page's row of lamps: how each level is coloured, each piece's
// symbol, and which piece's detail is shown.
namespace app::Lamps {

// Palette names (the kit's `Ember`); "lampInk" is the dark green drawn on mint.
struct Look {
    const char* fill;
    const char* ring; // empty: no ring
    const char* symbol;
    const char* glow; // empty: no glow
    const char* word;
};
Look look(Checkup::Level level);

// The system-symbol name drawn in the piece's lamp.
const char* symbol(Checkup::Piece piece);

// The piece to show after the checkup's first problem became `firstProblem`
// (or when the page comes on screen): a problem takes the selection; its end
// leaves the selection where it is, so the user still sees what recovered.
Checkup::Piece follow(Checkup::Piece selected, std::optional<Checkup::Piece> firstProblem);

// "service", ... back to the piece; none for another name.
std::optional<Checkup::Piece> pieceNamed(const QString& name);

} // namespace app::Lamps
