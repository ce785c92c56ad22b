#pragma once

#include "Logic/Mac/MacFacts.hpp"

#include <QString>
#include <optional>
#include <vector>

// What the This Mac page offers to mend: the one repair of the header and of
// the charge service's detail, and the buttons under each piece.
namespace app {

enum class Repair {
    copyReport,
    install,
    reinstall, // restarts an outdated service, else installs it
    approve,   // the Login Items pane
    replace,   // removes the hand-installed service, then installs this copy's
    openTerminal,
    runSetup,
    checkUpdates,
    nothing, // the page is already where the checkup would send the user
};

struct Repairing {
    QString title;
    Repair action;
    bool operator==(const Repairing&) const = default;
};

std::optional<Repairing> serviceFix(const MacFacts& facts);
std::optional<Repairing> headFix(const MacFacts& facts);

// The buttons under a piece's explanation, in order. The switches of the
// login item, the light, history and updates are drawn by the page itself.
std::vector<Repairing> detailButtons(Checkup::Piece piece, const MacFacts& facts);

// The service's detail shows the Terminal line above its buttons.
bool showsMigrationCommand(const MacFacts& facts);

// "copyReport", "install", ...: how QML names an action.
QString repairName(Repair repair);

} // namespace app
