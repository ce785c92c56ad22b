#pragma once

// A screen reader's press on a disabled control answers that nothing was done,
// and an item with a `valueText` property ("80%") has its value read in those words.
namespace ui {

// Takes over these calls on the accessibility bus once Qt has published the
// tree there, now or whenever a screen reader turns accessibility on.
void installAccessibleActions();

} // namespace ui
