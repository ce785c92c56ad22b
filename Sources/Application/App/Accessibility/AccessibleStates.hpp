#pragma once

// Qt 6.4's bridge to the accessibility bus keeps two state changes to itself:
// a disclosure opening or closing (expanded) and a tab or a tile being chosen
// (selected). A screen reader hears of them only by an event, so these are
// sent on the bus as the bridge sends the others.
namespace ui {

void relayDroppedStates();

} // namespace ui
