// The keys every window of the application answers, whichever window has them.
#include "App/Shell/WindowKeys.hpp"
#include "OwnProcess.hpp"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

// A single event filter on the application handles these keys for whichever window receives them:
// Ctrl+Comma emits settingsAsked, Ctrl+Q emits quitAsked, and Ctrl+W closes only the window that
// got the key.
TEST(WindowKeys, CtrlWClosesTheWindowThatHasTheKeysCtrlCommaAsksForSettingsCtrlQToQuit) {
    if (tovrin::test::ranInOwnProcess()) return;
    int argc = 1;
    char name[12] = "shell-tests";
    char* argv[2] = {name, nullptr};
    QGuiApplication application(argc, argv);
    WindowKeys keys;
    // Installed on the application, so the key events of every window pass through it.
    application.installEventFilter(&keys);
    QSignalSpy settings(&keys, &WindowKeys::settingsAsked);
    QSignalSpy quit(&keys, &WindowKeys::quitAsked);
    QWindow first, second;
    for (QWindow* window : {&first, &second}) {
        window->resize(200, 100);
        window->show();
    }

    QTest::keyClick(&second, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(settings.count(), 1);
    // Plain W and Ctrl+Shift+W must not count; the close needs Control as the only modifier.
    QTest::keyClick(&second, Qt::Key_W);
    QTest::keyClick(&second, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(second.isVisible()) << "W alone, or with Shift too, closes nothing";
    QTest::keyClick(&second, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(second.isVisible());
    EXPECT_TRUE(first.isVisible()) << "only the window that had the keys";
    EXPECT_EQ(quit.count(), 0);
    QTest::keyClick(&first, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(settings.count(), 1);
}
