/*
 * Keeps, for each key identity, whether it is down and when it was last released, so a press can
 * be told apart from an automatic repeat. Both press methods mark the key down; released records
 * the time unless the toolkit calls the release a repeat; forget drops everything.
 */
#include "Logic/Kit/HeldKeys.hpp"

#include <Qt>

namespace app {

std::uint64_t HeldKeys::identity(std::uint32_t scanCode, int key) {
    if (scanCode != 0) return scanCode;
    // Bit 32 set keeps a Qt key apart from every scan code, which fits in the low 32 bits.
    return (std::uint64_t{1} << 32) | static_cast<std::uint32_t>(key);
}

bool HeldKeys::repeats(std::uint64_t key, std::uint64_t time, bool timed, bool toolkitSaysRepeat) {
    Key& seen = keys_[key];
    const bool repeat = toolkitSaysRepeat || seen.down || (timed && seen.releasedAt == time);
    seen.down = true;
    return repeat;
}

bool HeldKeys::serverRepeats(std::uint64_t key, std::uint64_t time) {
    Key& seen = keys_[key];
    const bool repeat = seen.releasedAt == time && time != 0;
    seen.down = true;
    return repeat;
}

void HeldKeys::released(std::uint64_t key, std::uint64_t time, bool toolkitSaysRepeat) {
    if (toolkitSaysRepeat) return;
    keys_[key] = Key{false, time};
}

bool HeldKeys::repeatActs(int key, int modifiers) {
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

} // namespace app
