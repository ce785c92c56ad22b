/*
 * Maps a checkup level to palette names for a lamp's fill, ring, symbol, glow and caption, maps a
 * piece to its system-symbol name, and maps a name back to a piece; follow decides which piece
 * stays selected.
 */
#include "Logic/Mac/Lamps.hpp"

namespace app::Lamps {

Look look(Checkup::Level level) {
    switch (level) {
    case Checkup::Level::off:
        // Off is the only level drawn with a ring and without a glow.
        return {"well", "hair", "text3", "", "text3"};
    case Checkup::Level::todo:
        return {"pro", "", "goldInk", "pro", "proText"};
    case Checkup::Level::broken:
        return {"stop", "", "white", "stop", "danger"};
    case Checkup::Level::ok:
        break;
    }
    return {"mint", "", "lampInk", "mint", "mintText"};
}

const char* symbol(Checkup::Piece piece) {
    static const char* const names[] = {"cpu",       "checkmark.shield",       "arrow.right.square",
                                        "lightbulb", "clock.arrow.circlepath", "arrow.down.to.line.circle"};
    // The table is indexed by the enum's value, so its order must match Checkup::Piece's
    // declaration order.
    return names[static_cast<int>(piece)];
}

Checkup::Piece follow(Checkup::Piece selected, std::optional<Checkup::Piece> firstProblem) {
    // An empty firstProblem keeps the current selection; any problem replaces it.
    return firstProblem.value_or(selected);
}

std::optional<Checkup::Piece> pieceNamed(const QString& name) {
    for (auto piece : Checkup::pieces)
        if (pieceName(piece) == name) return piece;
    return std::nullopt;
}

} // namespace app::Lamps
