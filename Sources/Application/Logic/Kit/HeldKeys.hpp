#pragma once

// A key held down presses once. The keyboard sends a held key's repeats as
// more presses: under X each after a release of the very same instant, which
// the toolkit pairs with the press only when both are queued already, as they
// are not on a busy machine; under detectable repeat, with no release at all.
// These decisions read the key's own story instead, by its native scan code
// and the server's timestamps.
#include <cstdint>
#include <unordered_map>

namespace app {

class HeldKeys {
  public:
    // A key as the events name it: its native scan code, or, for an event
    // made by the application or a test (scan code 0), its Qt::Key.
    static std::uint64_t identity(std::uint32_t scanCode, int key);

    // A press of `key` at `time` (the server's milliseconds): whether it is the
    // key's first, or repeats one still held. It repeats when the toolkit says
    // so, when the key was never released, or when a real key (`timed`: a
    // scan code and a timestamp) was released at this very instant (a person's
    // release and press lie tens of milliseconds apart; a repeat's, none).
    bool repeats(std::uint64_t key, std::uint64_t time, bool timed, bool toolkitSaysRepeat);
    // A press as the X server sent it: a repeat only at the very instant of the
    // key's release, as the server sends every repeat. A key still down
    // proves nothing there: its release may have gone to another
    // application's window (Ctrl+W closes the window the W's release was for).
    bool serverRepeats(std::uint64_t key, std::uint64_t time);
    // A release; the toolkit's repeats' releases keep the key down.
    void released(std::uint64_t key, std::uint64_t time, bool toolkitSaysRepeat);
    // The application lost the keyboard: the releases it will not see.
    void forget() { keys_.clear(); }

    // Whether a repeat of `key` (a Qt::Key with Qt::KeyboardModifiers) goes
    // on: only the keys that move (arrows, pages, Tab, erasing) repeat; a key
    // that presses, confirms, closes or goes back (Space, Return, Escape, a
    // shortcut) acts once however long it is held, so a repeat presses nothing
    // in the window, popup or page its first press opened.
    static bool repeatActs(int key, int modifiers);

  private:
    struct Key {
        bool down = false;
        std::uint64_t releasedAt = 0;
    };
    std::unordered_map<std::uint64_t, Key> keys_;
};

} // namespace app
