/*
 * Checks presence::decide, which takes whether the app is present, whether the service is already
 * dormant, when the app was first missed and the current time, and returns one step. A 600-second
 * grace separates the first miss from going dormant. The file also pins the exact wording of the
 * missing-app line and of LockedSystem's pendingRequestsLine.
 */
#include "Daemon/Locked/LockedSystem.hpp"
#include "Daemon/Presence/PresenceRule.hpp"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
TEST(PresenceRule, MissingThenDormantAfterTheGraceAndBackAgain) {
    using presence::Step;
    // A fixed now lets each case derive since as now minus goneFor. 599s stays inside the grace,
    // 600s reaches it and gives goDormant, and -60s puts since a minute after now, which gives no
    // step at all.
    const platform::clock::WallTime now{std::chrono::seconds(1'800'000'000)};
    struct Case {
        const char* what;
        bool present, dormant;
        std::optional<platform::clock::Seconds> goneFor;
        Step want;
    } cases[] = {
        {"present as ever", true, false, std::nullopt, Step::none},
        {"first miss", false, false, std::nullopt, Step::firstMiss},
        {"still within the grace", false, false, 599s, Step::none},
        {"grace over", false, false, 600s, Step::goDormant},
        {"back within the grace", true, false, 300s, Step::cleared},
        {"dormant and still gone", false, true, 900s, Step::none},
        {"dormant, then back", true, true, std::nullopt, Step::leaveDormancy},
        {"a clock set back", false, false, -60s, Step::none},
    };
    for (const auto& c : cases) {
        std::optional<platform::clock::WallTime> since;
        if (c.goneFor)
            since = now - std::chrono::duration_cast<platform::clock::WallTime::duration>(*c.goneFor);
        // Being present after a miss clears it, and being present while dormant leaves dormancy;
        // the row's text names the failing case.
        EXPECT_EQ(presence::decide({c.present, c.dormant, since, now}), c.want) << c.what;
    }
    EXPECT_EQ(presence::missingLine(std::string("/Applications/Tovrin.app")),
              "app missing at /Applications/Tovrin.app — handing the charge back to macOS in 600s unless it "
              "comes back");
    // With no known path the line prints "?" where the path would go.
    EXPECT_EQ(presence::missingLine(std::nullopt),
              "app missing at ? — handing the charge back to macOS in 600s unless it comes back");
}

TEST(LockedSystem, PendingRequestsLine) {
    // Both flags false give no line at all, and both true join the two request names with "and".
    EXPECT_EQ(pendingRequestsLine(false, false), std::nullopt);
    EXPECT_EQ(pendingRequestsLine(true, false), "pending calibration request cleared");
    EXPECT_EQ(pendingRequestsLine(false, true), "pending Top-up request cleared");
    EXPECT_EQ(pendingRequestsLine(true, true), "pending calibration and Top-up request cleared");
}
