// The battery reader on the simulated Mac.
#include "MacSimFixture.hpp"
#include "Models/BatteryMonitor.hpp"
#include "Models/MacTime.hpp"
#include "QtLoop.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>

using tovrin::test::MacSim;

// The first reading sets the known state without a signal. Only a change from unplugged to plugged
// emits pluggedIn, so neither unplugging nor a refresh while still plugged adds a signal.
TEST(BatteryMonitor, ReadsTheBatteryAndSignalsOnlyAPlugIn) {
    MacSim mac("single-key", 60, {"--percent", "64", "--plugged"});
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    app::BatteryMonitor battery;
    QSignalSpy plugged(&battery, &app::BatteryMonitor::pluggedIn);
    EXPECT_EQ(battery.percentage(), 64);
    EXPECT_TRUE(battery.isPluggedIn());
    EXPECT_TRUE(battery.cycleCount().isValid());
    EXPECT_TRUE(battery.healthPercent().isValid());
    EXPECT_EQ(plugged.count(), 0) << "the first reading, plugged in, is no plug-in";

    ASSERT_TRUE(mac.unplug());
    ASSERT_TRUE(QtLoop::waitUntil([&] { return !battery.isPluggedIn(); }));
    EXPECT_EQ(plugged.count(), 0);
    ASSERT_TRUE(mac.plug());
    ASSERT_TRUE(QtLoop::waitUntil([&] { return battery.isPluggedIn(); }));
    EXPECT_EQ(plugged.count(), 1);
    battery.refresh();
    EXPECT_EQ(plugged.count(), 1) << "still plugged in";
}

TEST(BatteryMonitor, RefreshesEveryFifteenSecondsOfTheMacsTime) {
    // Full and on the adapter: nothing changes, so only the timer reads.
    MacSim mac("single-key", 60, {"--percent", "100", "--plugged"});
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    // Taken before the monitor arms its timer: setting up its power-source
    // watch may take a while on a loaded machine.
    const double start = app::macNow();
    // The monitor is constructed after start was taken, so the measured time includes its setup.
    // The bound of 40.5 s is 90 % of three 15-second periods of the simulated Mac's clock.
    app::BatteryMonitor battery;
    QSignalSpy readings(&battery, &app::BatteryMonitor::refreshed);
    ASSERT_TRUE(QtLoop::waitUntil([&] { return readings.count() >= 3; }));
    EXPECT_GE(app::macNow() - start, 0.9 * 3 * 15.0) << "a coarse timer may fire up to 5 % early";
}

// With no simulated Mac, every reading fails and the snapshot stays default-constructed. A later
// successful reading finds the Mac plugged in, but no plug-in is signalled because no earlier
// state is known.
TEST(BatteryMonitor, WithoutTheMacNothingIsReadAndNothingSignalled) {
    tovrin::test::systemRoot();
    QtLoop loop;
    app::BatteryMonitor battery;
    QSignalSpy plugged(&battery, &app::BatteryMonitor::pluggedIn);
    EXPECT_EQ(battery.snapshot(), app::BatterySnapshot{});
    {
        // The simulator is destroyed at the end of this block, before the monitor.
        MacSim mac("single-key", 60, {"--plugged"});
        ASSERT_TRUE(mac.running()) << mac.error();
        battery.refresh();
        EXPECT_TRUE(battery.isPluggedIn());
        EXPECT_EQ(plugged.count(), 0) << "after failed readings the state before was not known";
    }
}
