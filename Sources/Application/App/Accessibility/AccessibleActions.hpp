#pragma once

// A screen reader's press on a disabled control answers that nothing was done.
namespace ui {

// Takes over the accessibility bus's actions once Qt has published the tree
// there, now or whenever a screen reader turns accessibility on.
void installAccessibleActions();

} // namespace ui
