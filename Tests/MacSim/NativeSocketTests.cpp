/*
 * Checks the same native-limit behaviour end to end, against a running simulated Mac reached
 * through the platform wrappers. Changes arrive either through the PowerUI client or by writing
 * preferences, synchronising them and posting the notification. mirror() reads one controller key
 * to see what the simulated macOS actually applied. Knobs are turned with MacSim::set and carry
 * the same names as the model's fields.
 */
#include "KeyAccess.hpp"
#include "MacSimFixture.hpp"
#include "Platform/Clock.hpp"
#include "Platform/Notify.hpp"
#include "Platform/PowerUI.hpp"
#include "Platform/Preferences.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tovrin::test;
namespace powerui = platform::powerui;
namespace prefs = platform::prefs;

constexpr const char* domain = "com.apple.smartcharging.topoffprotection";

// Opens and closes its own controller connection on each call. It returns the first byte of
// "bfG0", or -1 when the read fails or returns no bytes.
int mirror() {
    platform::smc::Connection conn = 0;
    platform::smc::open(conn);
    auto value = keyaccess::read(conn, "bfG0");
    platform::smc::close(conn);
    return value && !value->empty() ? (*value)[0] : -1;
}

// The writer's road below 80: preferences, synchronise, announce.
void writeThroughPreferences(int limit) {
    ASSERT_TRUE(prefs::setInteger(domain, "MCLFeatureState", 1));
    ASSERT_TRUE(prefs::setInteger(domain, "mclLimitValue", limit));
    // This removal is asserted to succeed even when the date was never set, as on the first call
    // below.
    ASSERT_TRUE(prefs::remove(domain, "MCLTempDisabledUntilDate"));
    ASSERT_TRUE(prefs::synchronize(domain));
    ASSERT_EQ(platform::notify::post("com.apple.smartcharging.defaultschanged"), platform::notify::statusOK);
}

TEST(MacSimNative, TheSmartChargeClientSetsTheLimitAndMacOSHoldsIt) {
    MacSim mac("native-limit", 600, {"--percent", "90"});
    ASSERT_TRUE(mac.running()) << mac.error();
    EXPECT_EQ(powerui::limitSupported(), 1);
    EXPECT_EQ(powerui::limitEnabled(), 0);
    EXPECT_EQ(mirror(), 0);
    // As in the model, 83 is refused with 0 and 80 is accepted with 1.
    EXPECT_EQ(powerui::setLimit(83), 0);
    EXPECT_EQ(powerui::setLimit(80), 1);
    EXPECT_EQ(powerui::limitEnabled(), 1);
    EXPECT_EQ(powerui::currentLimit(), 80);
    EXPECT_EQ(mirror(), 80);
    EXPECT_TRUE(mac.waitFor([](const Json& s) { return s["battery"]["currentMA"] < -100; }))
        << "above the limit macOS runs the battery down";
    EXPECT_TRUE(mac.waitFor([](const Json& s) { return s["battery"]["percent"] == 80; }, 30s));
    EXPECT_EQ(powerui::setLimit(85), 1);

    // macOS keeps its setting when the simulated Mac restarts.
    mac.stop();
    // Started without "--percent". Nothing writes the limit again, so 85 must come from the state
    // macOS kept.
    MacSim again("native-limit", 600);
    ASSERT_TRUE(again.running()) << again.error();
    EXPECT_EQ(mirror(), 85);
    EXPECT_EQ(powerui::currentLimit(), 85);
    // A limit of 100 clears the mirror to 0.
    EXPECT_EQ(powerui::setLimit(100), 1);
    EXPECT_EQ(mirror(), 0);
}

TEST(MacSimNative, PreferencesBelow80HoldUnlessMacOSHasAFloor) {
    MacSim mac("native-limit", 600);
    ASSERT_TRUE(mac.running()) << mac.error();
    writeThroughPreferences(70);
    // The preference road accepts 70, a value the client refuses, and the mirror follows it.
    EXPECT_EQ(mirror(), 70);
    EXPECT_EQ(prefs::integer(domain, "mclLimitValue"), 70);

    // The floor is turned on after the first write, and the write is repeated before it is
    // checked.
    ASSERT_TRUE(mac.set("native-floor", 80));
    writeThroughPreferences(70);
    EXPECT_EQ(mirror(), 80) << "it keeps 80 when asked for 70";

    // The override clears the mirror and stores a date that lies in the future.
    ASSERT_TRUE(mac.set("charge-to-full-until", 3600));
    EXPECT_EQ(mirror(), 0);
    auto until = prefs::date(domain, "MCLTempDisabledUntilDate");
    ASSERT_TRUE(until);
    EXPECT_GT(*until, platform::clock::now());
}

TEST(MacSimNative, WithoutTheClientEveryAnswerIsMinusOne) {
    // The "locked" profile has no client, so every PowerUI call answers -1.
    MacSim mac("locked", 600);
    ASSERT_TRUE(mac.running()) << mac.error();
    EXPECT_FALSE(powerui::clientAvailable());
    EXPECT_EQ(powerui::limitSupported(), -1);
    EXPECT_EQ(powerui::limitEnabled(), -1);
    EXPECT_EQ(powerui::currentLimit(), -1);
    EXPECT_EQ(powerui::setLimit(80), -1);
}

TEST(MacSimNative, KnobsForLateSupportAndFailingCalls) {
    MacSim mac("native-limit", 600);
    ASSERT_TRUE(mac.running()) << mac.error();
    // The count of queries starts once the knob is set, so the next two queries answer 0.
    ASSERT_TRUE(mac.set("native-support-after-queries", 2));
    EXPECT_EQ(powerui::limitSupported(), 0);
    EXPECT_EQ(powerui::limitSupported(), 0);
    EXPECT_EQ(powerui::limitSupported(), 1);
    ASSERT_TRUE(mac.set("native-read-errors", 1));
    ASSERT_TRUE(mac.set("native-refuse-set", 1));
    EXPECT_EQ(powerui::limitEnabled(), -1);
    EXPECT_EQ(powerui::currentLimit(), -1);
    EXPECT_EQ(powerui::setLimit(80), 0);
}

} // namespace
