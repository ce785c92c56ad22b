/*
 * Tests the simulated battery model. Each test builds a Battery from one fixed spec and a starting
 * percentage, then drives it with a Drive made by the small helpers below. The battery is advanced
 * one simulated second at a time, and the tests check its current in mA and its whole percentage
 * against ranges. A table covers charging, tapering near full, holding under an inhibit, and
 * running down. Separate tests follow an inhibit taking hold, the firmware band's two limits, the
 * macOS limit's hold range, and time steps that are huge or negative.
 */
#include "Battery.hpp"

#include <gtest/gtest.h>

namespace {

using namespace macsim;
using namespace std::chrono_literals;

// Every battery below starts from this one spec. Each test constructs its own Battery, so no
// charge carries over from one test to the next.
Battery::Spec spec{6000, 5800, 10};

// Returns the default Drive. Each helper below changes exactly one field from this default, so a
// test states only what differs from plain charging on the adapter.
Drive plugged() {
    return Drive{};
}
Drive unplugged() {
    Drive d;
    d.adapter = false;
    return d;
}
Drive inhibited() {
    Drive d;
    d.inhibit = true;
    return d;
}
Drive cut() {
    Drive d;
    d.cut = true;
    return d;
}
// Gives the two limits of a firmware band. In the band test, the battery charges up to `upper` and
// starts charging again only once it is back down at `lower`.
Drive band(int upper, int lower) {
    Drive d;
    d.band = Band{upper, lower};
    return d;
}
Drive native(int limit) {
    Drive d;
    d.nativeLimit = limit;
    return d;
}

// Runs the battery for `span` of simulated time in one-second calls, as the
// simulated Mac's loop does.
void run(Battery& b, const Drive& d, Seconds span) {
    // The loop makes one call for each started second, because `t < span` is checked before each
    // step. A 1800 s span gives 1800 calls, and a span of 2.5 s would give three.
    for (double t = 0; t < span.count(); t += 1)
        b.advance(1s, d);
}

// One row of the table: a start, a drive and a span, then inclusive bounds on the current and the
// percentage after the run. A range of -1..1 mA means no current flows.
struct Rule {
    const char* what;
    double startPercent;
    Drive drive;
    Seconds span;
    double minMA;
    double maxMA;
    int minPercent;
    int maxPercent;
};

TEST(Battery, CurrentAndChargeFollowWhatTheChargerIsTold) {
    // Each row starts at its own percentage. The 99.6 row checks that once the gauge shows 100,
    // the battery acts as full even though the charge is still below it.
    const Rule rules[] = {
        {"allowed below full charges well above 100 mA", 50, plugged(), 10s, 1000, 5000, 50, 50},
        {"and the percentage climbs", 50, plugged(), 600s, 1000, 5000, 57, 60},
        {"near full the current tapers", 97, plugged(), 10s, 101, 900, 97, 98},
        {"at 100 % nothing flows", 100, plugged(), 60s, -1, 1, 100, 100},
        {"nor once the gauge rounds up to 100 %", 99.6, plugged(), 10s, -1, 1, 100, 100},
        {"inhibit settles within a few seconds", 60, inhibited(), 5s, -100, 100, 60, 60},
        {"inhibit holds the percentage for an hour", 60, inhibited(), 3600s, -100, 100, 60, 60},
        {"adapter cut runs the battery down", 60, cut(), 1800s, -5000, -101, 48, 52},
        {"unplugged runs the battery down", 60, unplugged(), 1800s, -5000, -101, 48, 52},
        {"an empty battery gives nothing", 0, unplugged(), 60s, -1, 1, 0, 0},
    };
    // Every row gets a fresh Battery, so rows cannot affect each other. SCOPED_TRACE puts the
    // row's text on any failure.
    for (const auto& r : rules) {
        SCOPED_TRACE(r.what);
        Battery b(spec, r.startPercent);
        run(b, r.drive, r.span);
        EXPECT_GE(b.currentMA(), r.minMA);
        EXPECT_LE(b.currentMA(), r.maxMA);
        EXPECT_GE(b.percent(), r.minPercent);
        EXPECT_LE(b.percent(), r.maxPercent);
    }
}

// First proves that charging is really under way, above 1000 mA and reported as charging. Only
// then does it apply the inhibit and allow it five seconds to bring the current under 100 mA.
TEST(Battery, ChargingStopsWithinSecondsOfAnInhibit) {
    Battery b(spec, 40);
    run(b, plugged(), 30s);
    ASSERT_GT(b.currentMA(), 1000);
    EXPECT_TRUE(b.charging());
    run(b, inhibited(), 5s);
    EXPECT_LT(std::abs(b.currentMA()), 100);
    EXPECT_FALSE(b.charging());
}

// With limits of 80 and 75, a start at 70 charges up to 80 and holds there. setPercent then moves
// the charge straight to 76 and later to 75, which checks that charging resumes only at the lower
// limit.
TEST(Battery, FirmwareBandChargesToTheUpperLimitAndResumesOnlyAtTheLower) {
    Battery b(spec, 70);
    Drive d = band(80, 75);
    run(b, d, 4 * 3600s);
    EXPECT_EQ(b.percent(), 80);
    EXPECT_LT(std::abs(b.currentMA()), 100); // holds; never discharges on the adapter
    b.setPercent(76);
    run(b, d, 600s);
    EXPECT_EQ(b.percent(), 76) << "between the limits the band keeps holding";
    b.setPercent(75);
    run(b, d, 60s);
    EXPECT_GT(b.currentMA(), 100) << "at the lower limit it charges again";
}

// A macOS limit of 80 gives three regions. Above 80 the battery discharges down to it. From 75 to
// 80 it holds, as the 77 case shows. Below 75 it charges back up to 80, as the 74 case shows.
TEST(Battery, MacOSLimitRunsDownToItHoldsBelowAndChargesUnderTheBand) {
    Battery b(spec, 90);
    Drive d = native(80);
    run(b, d, 60s);
    EXPECT_LT(b.currentMA(), -100) << "above the limit macOS runs the battery down";
    run(b, d, 4 * 3600s);
    EXPECT_EQ(b.percent(), 80);
    EXPECT_LT(std::abs(b.currentMA()), 100);
    b.setPercent(77);
    run(b, d, 600s);
    EXPECT_EQ(b.percent(), 77) << "inside limit-5..limit it holds";
    b.setPercent(74);
    run(b, d, 60s);
    EXPECT_GT(b.currentMA(), 100) << "below limit-5 it charges";
    run(b, d, 4 * 3600s);
    EXPECT_EQ(b.percent(), 80);
}

// A single step of 1e9 seconds must leave the percentage at 100 and no higher. A negative step
// afterwards must not move it at all.
TEST(Battery, ALongJumpOfTimeStaysBounded) {
    Battery b(spec, 50);
    b.advance(Seconds(1e9), plugged());
    EXPECT_EQ(b.percent(), 100);
    b.advance(Seconds(-5), unplugged());
    EXPECT_EQ(b.percent(), 100);
}

} // namespace
