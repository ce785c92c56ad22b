#pragma once

// Every Qt Quick item as a screen reader meets it, with what Qt 6.4 leaves
// out: a disabled item (or one inside a disabled item) says so, and its
// actions and value do nothing.
namespace ui {

void installAccessibleItems();

} // namespace ui
