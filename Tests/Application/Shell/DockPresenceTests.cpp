/*
 * Checks the dock icon policy in two ways. One test feeds window lists straight to the pure
 * wanted() choice. The other drives the shared DockPresence as real windows open and close,
 * counting its policyChanged signals.
 */
#include "App/Desktop/DockPresence.hpp"
#include "OwnProcess.hpp"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QWindow>
#include <gtest/gtest.h>

using app::dock::Policy;
using app::dock::Window;

TEST(DockPolicy, OnlyAVisibleWindowAtTheNormalLevelWantsTheIcon) {
    const struct {
        std::vector<Window> windows;
        // Each window is given as {shown, level}. Only a list holding a shown window at level 0
        // yields regular.
        Policy policy;
    } cases[] = {
        {{}, Policy::accessory},
        {{{true, 0}}, Policy::regular},
        {{{false, 0}}, Policy::accessory},
        {{{true, 1}}, Policy::accessory}, // a floating panel alone
        {{{true, 1}, {false, 0}, {true, 0}}, Policy::regular},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::dock::wanted(c.windows), c.policy) << c.windows.size();
}

TEST(DockPresence, TheIconStaysWhileAnOrdinaryWindowIsOnScreen) {
    if (tovrin::test::ranInOwnProcess()) return;
    int argc = 1;
    char name[] = "shell-tests";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    auto& presence = DockPresence::shared();
    QSignalSpy changes(&presence, &DockPresence::policyChanged);
    const auto settle = [&] { QCoreApplication::processEvents(); };

    QWindow panel;
    panel.setFlags(Qt::Popup | Qt::FramelessWindowHint);
    panel.show();
    DockPresence::update();
    settle();
    EXPECT_EQ(presence.policy(), Policy::accessory) << "a drop-down alone takes no icon";

    QWindow main;
    QWindow onboarding;
    main.show();
    onboarding.show();
    DockPresence::update();
    DockPresence::update();
    settle();
    EXPECT_EQ(presence.policy(), Policy::regular);
    // The popup alone emitted no change, so this one signal is the move to regular. The second
    // update() found the policy unchanged and did not emit.
    EXPECT_EQ(changes.count(), 1) << "two calls in a row change it once";

    main.close();
    DockPresence::update();
    settle();
    EXPECT_EQ(presence.policy(), Policy::regular) << "onboarding is still open";
    onboarding.close();
    DockPresence::update();
    settle();
    EXPECT_EQ(presence.policy(), Policy::accessory);
    // Two changes in all: to regular, then back to accessory once both ordinary windows closed.
    EXPECT_EQ(changes.count(), 2);
}
