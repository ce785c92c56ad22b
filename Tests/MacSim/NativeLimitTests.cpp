/*
 * Tests the in-process model of the native charge limit without any socket. Each test builds a
 * NativeLimit, where true means the client is present, and changes its limit in one of two ways:
 * through setLimit, or by setting preferences, synchronising them and posting the notification. It
 * then checks what held() reports at a given time. The knobs fields add a floor, a steps-only
 * mode, late support, failing reads and a refused set.
 */
#include "NativeLimit.hpp"

#include <gtest/gtest.h>

namespace {

using namespace macsim;

// One fixed instant passed to every time-taking call, so held() results do not depend on the real
// clock.
constexpr double now = 1'800'000'000;

TEST(NativeLimit, SmartChargeClientTakesStepsOfFiveFrom80) {
    struct Case {
        int asked;
        int answer;
        int held;
    };
    // Traced: 80 and 95 are accepted and held; 100 is accepted but holds 0; 83 is off the
    // five-step grid, and 70, 105 and -1 are out of range, so each answers 0 and nothing is held.
    const Case cases[] = {{80, 1, 80}, {95, 1, 95}, {100, 1, 0}, {83, 0, 0},
                          {70, 0, 0},  {105, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        NativeLimit mac(true);
        EXPECT_EQ(mac.setLimit(c.asked, now), c.answer);
        EXPECT_EQ(mac.held(now), c.held);
        if (c.answer == 1) {
            EXPECT_EQ(mac.limit(), c.asked);
            // A limit of 100 is accepted yet reported as disabled, which matches the held value of
            // 0 in the table.
            EXPECT_EQ(mac.enabled(), c.asked < 100 ? 1 : 0);
        }
    }
}

TEST(NativeLimit, AbsentClientAnswersMinusOne) {
    NativeLimit mac(false);
    EXPECT_EQ(mac.supported(1e6), -1);
    EXPECT_EQ(mac.enabled(), -1);
    EXPECT_EQ(mac.limit(), -1);
    EXPECT_EQ(mac.setLimit(80, now), -1);
}

TEST(NativeLimit, PreferencesTakeEffectOnlyWhenSynchronisedAndAnnounced) {
    NativeLimit mac(true);
    mac.set(nativeDomain, keyFeatureState, 1);
    mac.set(nativeDomain, keyLimitValue, 70);
    EXPECT_EQ(mac.get(nativeDomain, keyLimitValue), 70);
    EXPECT_EQ(mac.held(now), 0);
    mac.notify(nativeNotification, now);
    EXPECT_EQ(mac.held(now), 0) << "not synchronised yet";
    EXPECT_TRUE(mac.synchronize(nativeDomain));
    EXPECT_EQ(mac.held(now), 0) << "synchronised but not announced";
    mac.notify("com.example.other", now);
    EXPECT_EQ(mac.held(now), 0);
    mac.notify(nativeNotification, now);
    EXPECT_EQ(mac.held(now), 70);
}

TEST(NativeLimit, FloorsStepsAndTheChargeToFullOverride) {
    // Runs the whole preference road, in the order the previous test requires.
    auto announce = [](NativeLimit& mac, int limit) {
        mac.set(nativeDomain, keyFeatureState, 1);
        mac.set(nativeDomain, keyLimitValue, limit);
        mac.synchronize(nativeDomain);
        mac.notify(nativeNotification, now);
    };
    NativeLimit floored(true);
    floored.knobs.floor = 80;
    announce(floored, 70);
    EXPECT_EQ(floored.held(now), 80) << "it keeps 80 when asked for 70";

    NativeLimit steps(true);
    steps.knobs.stepsOnly = true;
    announce(steps, 83);
    EXPECT_EQ(steps.held(now), 80);

    NativeLimit full(true);
    announce(full, 80);
    // The override is stored as a date object under keyTempDisabledUntil. It holds 0 until that
    // date, and 80 comes back one second after it.
    full.setChargeToFullUntil(now + 3600);
    EXPECT_EQ(full.held(now), 0);
    EXPECT_EQ(full.get(nativeDomain, keyTempDisabledUntil), Json({{"date", now + 3600}}));
    EXPECT_EQ(full.held(now + 3601), 80);
    // Removing the date, synchronising and announcing restores the limit at once, without waiting
    // for the date to pass.
    full.remove(nativeDomain, keyTempDisabledUntil);
    full.synchronize(nativeDomain);
    full.notify(nativeNotification, now);
    EXPECT_EQ(full.held(now), 80);
}

TEST(NativeLimit, SupportCanAppearLateAndReadsCanFail) {
    NativeLimit late(true);
    late.knobs.supportAfterQueries = 2;
    // With supportAfterQueries set to 2, the first two queries answer 0 and the third answers 1.
    EXPECT_EQ(late.supported(0), 0);
    EXPECT_EQ(late.supported(0), 0);
    EXPECT_EQ(late.supported(0), 1);

    NativeLimit afterBoot(true);
    afterBoot.knobs.supportAfterUptime = 300;
    // The uptime threshold is inclusive: 299 answers 0 and 300 answers 1.
    EXPECT_EQ(afterBoot.supported(299), 0);
    EXPECT_EQ(afterBoot.supported(300), 1);

    NativeLimit failing(true);
    failing.knobs.readErrors = true;
    failing.knobs.refuseSet = true;
    // Failing reads answer -1, as an absent client does. A refused set answers 0, which tells it
    // apart from the -1 of an absent client.
    EXPECT_EQ(failing.enabled(), -1);
    EXPECT_EQ(failing.limit(), -1);
    EXPECT_EQ(failing.setLimit(80, now), 0);
    EXPECT_EQ(failing.held(now), 0);
}

} // namespace
