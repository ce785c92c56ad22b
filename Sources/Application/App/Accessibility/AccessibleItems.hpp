#pragma once

// Every Qt Quick item and window as a screen reader meets it, with what Qt 6.4
// leaves out: a disabled item (or one inside a disabled item) says so, and its
// actions and value do nothing; an item that is not visible is not in the
// tree; each action is listed once; a slider's or progress bar's value is a
// number, read in the words of its `valueText` where it has one; the role the
// QML gives holds over a Qt Quick control's own; an item with an `expanded`
// property is a disclosure; an untitled window is named after the
// application, and a dialog window says it is one.
namespace ui {

void installAccessibleItems();

} // namespace ui
