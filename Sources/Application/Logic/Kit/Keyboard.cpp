#include "Logic/Kit/Keyboard.hpp"

#include <algorithm>

namespace app::Keyboard {

bool ringsShown(bool shown, Input input) {
    switch (input) {
    case Input::key: return true;
    case Input::pointer: return false;
    case Input::modifier: return shown;
    }
    return shown;
}

int neighbour(int from, int count, int step) {
    if (count <= 0) return -1;
    return std::clamp(std::clamp(from, 0, count - 1) + step, 0, count - 1);
}

} // namespace app::Keyboard
