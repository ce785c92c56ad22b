#pragma once

#include "Logic/Kit/HeldKeys.hpp"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <optional>
#include <unordered_map>

class QKeyEvent;

// A held key presses once, in every window of the application: its repeats,
// but for the keys that move, go no further than here. Under X it reads the
// server's own events, before the toolkit guesses at them (and drops their
// times): a repeat is a press of a key still down, or one at the very instant
// of the key's release. Elsewhere (Wayland, offscreen) it reads the
// toolkit's key events, whose repeats the toolkit itself makes and marks.
class KitHeldKeys : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    explicit KitHeldKeys(QObject* parent = nullptr);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Whether a press the toolkit reports reaches the window's controls and shortcuts.
    bool pressGoesOn(const QKeyEvent& press);

    bool server_ = false; // the X server's events come by the native filter
    app::HeldKeys serverKeys_;
    app::HeldKeys held_; // the toolkit's, without the server
    // The toolkit's name (a Qt::Key) of each X key code, learnt from its first press.
    std::unordered_map<std::uint32_t, int> names_;
    // A press the toolkit reports is met twice: first as the override that
    // asks whether a shortcut may take it, then, when none did, as the press.
    struct Met {
        std::uint64_t key;
        bool goesOn;
    };
    std::optional<Met> override_;
};
