#pragma once

// Every Qt Quick item and window as a screen reader meets it, with what Qt 6.4
// leaves out: a disabled item (or one inside a disabled item) says so, and its
// actions and value do nothing; an item that is not visible is not in the
// tree; each action is listed once; a slider's or progress bar's value is a number; an untitled
// window is named after the application.
namespace ui {

void installAccessibleItems();

} // namespace ui
