/*
 * Small keyboard decisions as pure functions with no state between calls: whether focus rings
 * show, how far a key moves a slider or a row of choices, and where a page scrolls to show a
 * control or to follow a key.
 */
#include "Logic/Kit/Keyboard.hpp"

#include <Qt>
#include <algorithm>

namespace app::Keyboard {

bool ringsShown(bool shown, Input input) {
    switch (input) {
    case Input::key:
        return true;
    case Input::pointer:
        return false;
    case Input::modifier:
        return shown;
    }
    // Reached only for a value outside the enum; the rings stay as they were.
    return shown;
}

int sliderStep(int key) {
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        return 1;
    case Qt::Key_Left:
    case Qt::Key_Down:
        return -1;
    case Qt::Key_PageUp:
        return 10;
    case Qt::Key_PageDown:
        return -10;
    case Qt::Key_Home:
        return -wholeScale;
    case Qt::Key_End:
        return wholeScale;
    default:
        return 0;
    }
}

int neighbour(int from, int count, int step) {
    if (count <= 0) return -1;
    // The start is clamped first, so an index past the end still steps from the last choice: from
    // 7, count 5, step 1 gives 4.
    return std::clamp(std::clamp(from, 0, count - 1) + step, 0, count - 1);
}

double scrolledToShow(double contentY, double viewHeight, double contentHeight, double top, double bottom) {
    constexpr double room = 12; // the ring's 4 and some air
    double y = contentY;
    // The top check runs second, so it wins for a tall control: contentY 0, view 100, top 50,
    // bottom 200 moves first to 112, then to 38.
    if (bottom + room > y + viewHeight) y = bottom + room - viewHeight;
    if (top - room < y) y = top - room;
    return std::clamp(y, 0.0, std::max(contentHeight - viewHeight, 0.0));
}

std::optional<double> pageScrolled(int key, int modifiers, double contentY, double viewHeight,
                                   double contentHeight) {
    constexpr double line = 40; // about two lines of the pages' body text
    const double end = std::max(contentHeight - viewHeight, 0.0);
    // At least one line: a 60-tall view still moves 40, a 300-tall one moves 260.
    const double page = std::max(viewHeight - line, line);
    const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier;
    const bool ctrl = modifiers == Qt::ControlModifier || modifiers == int(Qt::ControlModifier | Qt::KeypadModifier);
    std::optional<double> y;
    switch (key) {
    case Qt::Key_Up:
        if (plain) y = contentY - line;
        break;
    case Qt::Key_Down:
        if (plain) y = contentY + line;
        break;
    case Qt::Key_PageUp:
        if (plain) y = contentY - page;
        break;
    case Qt::Key_PageDown:
        if (plain) y = contentY + page;
        break;
    case Qt::Key_Home:
        if (plain || ctrl) y = 0.0;
        break;
    case Qt::Key_End:
        if (plain || ctrl) y = end;
        break;
    default:
        break;
    }
    // Home and End already sit at the ends; this clamp keeps line and page steps from passing
    // them.
    if (y) y = std::clamp(*y, 0.0, end);
    return y;
}

} // namespace app::Keyboard
