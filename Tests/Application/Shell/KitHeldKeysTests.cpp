// A held key's repeats as the X server sends them, stopped before the toolkit
// sees them: all but those of the keys that move.
#include "App/Kit/KitHeldKeys.hpp"
#include "OwnProcess.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// Whether the filter stops the server's event.
bool stopped(KitHeldKeys& keys, std::uint8_t type, std::uint8_t code, std::uint32_t time,
             std::uint16_t state = 0) {
    xcb_key_press_event_t event{};
    event.response_type = type;
    event.detail = code;
    event.time = time;
    event.state = state;
    return keys.nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), &event, nullptr);
}

} // namespace

TEST(KitHeldKeys, TheServersRepeatsStopButThoseOfTheKeysThatMove) {
    if (tovrin::test::ranInOwnProcess()) return;
    int argc = 1;
    char name[12] = "shell-tests";
    char* argv[2] = {name, nullptr};
    QGuiApplication application(argc, argv);
    KitHeldKeys keys;
    // The toolkit names the keys as their first presses reach a window.
    QWindow window;
    const auto named = [&](std::uint8_t code, int key) {
        QKeyEvent press(QEvent::ShortcutOverride, key, Qt::NoModifier, code, 0, 0);
        QCoreApplication::sendEvent(&window, &press);
    };
    constexpr std::uint8_t space = 65, left = 113, w = 25, unnamed = 38;
    named(space, Qt::Key_Space);
    named(left, Qt::Key_Left);
    named(w, Qt::Key_W);

    const struct {
        const char* what;
        std::uint8_t code;
        std::uint16_t state;
        bool stops;
    } cases[] = {
        {"Space", space, 0, true},
        {"Left, which moves", left, 0, false},
        {"Alt+Left, which goes back", left, XCB_MOD_MASK_1, true},
        {"Ctrl+W, which closes a window", w, XCB_MOD_MASK_CONTROL, true},
        {"a key held since before the application had the keyboard", unnamed, 0, true},
    };
    std::uint32_t time = 1000;
    for (const auto& c : cases) {
        time += 1000;
        EXPECT_FALSE(stopped(keys, XCB_KEY_PRESS, c.code, time, c.state)) << c.what << ": its first press";
        for (int repeat = 0; repeat < 3; ++repeat) {
            time += 40;
            EXPECT_FALSE(stopped(keys, XCB_KEY_RELEASE, c.code, time, c.state))
                << c.what << ": a repeat's release";
            EXPECT_EQ(stopped(keys, XCB_KEY_PRESS, c.code, time, c.state), c.stops) << c.what << ": a repeat";
        }
        time += 30;
        EXPECT_FALSE(stopped(keys, XCB_KEY_RELEASE, c.code, time, c.state)) << c.what << ": its release";
        EXPECT_FALSE(stopped(keys, XCB_KEY_PRESS, c.code, time + 80, c.state)) << c.what << ": pressed again";
        stopped(keys, XCB_KEY_RELEASE, c.code, time + 120, c.state);
    }
    // A release that went to another application's window holds no key down.
    EXPECT_FALSE(stopped(keys, XCB_KEY_PRESS, w, time + 5000, XCB_MOD_MASK_CONTROL));
    EXPECT_FALSE(stopped(keys, XCB_KEY_PRESS, w, time + 9000, XCB_MOD_MASK_CONTROL));
    EXPECT_FALSE(stopped(keys, XCB_MAP_NOTIFY, 0, time)) << "not a key's event";
}
