#pragma once

// What the keyboard does beyond moving the focus: whether the focused control
// wears its ring, and where an arrow key takes a row of choices.
#include <optional>

namespace app::Keyboard {

// The input that decides the rings: a key that works or moves the focus shows
// them, a press of the pointer hides them (a click shows no ring, as on the
// desktop's toolkits); a modifier pressed alone (on its way to a shortcut or a
// click with Ctrl) changes nothing.
enum class Input { key, modifier, pointer };
bool ringsShown(bool shown, Input input);

// The points a key moves a slider by (a Qt::Key): an arrow one, up and right
// upwards; Page Up and Page Down ten, as a desktop's sliders do; Home and End
// the whole percent scale, to either end of any slider on it; any other key 0.
inline constexpr int wholeScale = 100;
int sliderStep(int key);

// The choice an arrow key moves a row of `count` choices to from the focused
// one: one step along, held at either end (a row of limits that wrapped would
// jump from the highest to the lowest). -1 when there is nothing to choose.
int neighbour(int from, int count, int step);

// Where a page scrolled `contentY` into a view `viewHeight` tall shows the
// focused control spanning `top` to `bottom` of the page (its ring and a
// little room with it): unmoved when it shows already, else just far enough,
// its top first when it is taller than the view; never past the page's ends.
double scrolledToShow(double contentY, double viewHeight, double contentHeight, double top, double bottom);

// Where a key (a Qt::Key with its Qt::KeyboardModifiers) that the focused
// control left unused scrolls a page: Up and Down a line, Page Up and Page
// Down a view less a line (the line at the edge stays in sight), Home and End,
// with Ctrl or without, to its ends; never past them. Nil for any other key.
std::optional<double> pageScrolled(int key, int modifiers, double contentY, double viewHeight,
                                   double contentHeight);

} // namespace app::Keyboard
