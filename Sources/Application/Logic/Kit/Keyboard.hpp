#pragma once

// What the keyboard does beyond moving the focus: whether the focused control
// wears its ring, and where an arrow key takes a row of choices.
namespace app::Keyboard {

// The input that decides the rings: a key that works or moves the focus shows
// them, a press of the pointer hides them (a click shows no ring, as on the
// desktop's toolkits); a modifier pressed alone (on its way to a shortcut or a
// click with Ctrl) changes nothing.
enum class Input { key, modifier, pointer };
bool ringsShown(bool shown, Input input);

// The choice an arrow key moves a row of `count` choices to from the focused
// one: one step along, held at either end (a row of limits that wrapped would
// jump from the highest to the lowest). -1 when there is nothing to choose.
int neighbour(int from, int count, int step);

} // namespace app::Keyboard
