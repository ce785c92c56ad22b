#include "Daemon/Message/CheckCounts.hpp"
#include "Daemon/Message/Listener.hpp"

#include <gtest/gtest.h>

namespace check_counts_tests {

using Message::CheckCounts;
using namespace std::chrono_literals;

const CheckCounts::Time start{};
constexpr auto deadline = std::chrono::milliseconds(Message::checkDeadlineMs);

// Checks whose reads never return: their threads never come back, and their
// users' counts stay taken; past their deadline they no longer fill the total.
TEST(CheckCounts, AStuckCheckKeepsItsUsersCountButNotEveryThread) {
    CheckCounts counts(Message::maxChecksPerUser, Message::maxCheckThreads);
    const uid_t stuckUsers = Message::maxCheckThreads / Message::maxChecksPerUser;
    CheckCounts::Id firstOfUser1 = 0;
    for (uid_t user = 1; user <= stuckUsers; ++user)
        for (std::size_t i = 0; i < Message::maxChecksPerUser; ++i) {
            ASSERT_TRUE(counts.mayStart(user, start));
            const auto id = counts.start(user, start + deadline);
            if (!firstOfUser1) firstOfUser1 = id;
        }
    const uid_t application = 501;
    const auto late = start + deadline + 1ms;
    struct Case {
        const char* what;
        uid_t user;
        CheckCounts::Time now;
        bool may;
    } cases[] = {
        {"every thread within its deadline: no one", application, start, false},
        {"past the deadline, the application", application, late, true},
        {"past the deadline, a user whose checks are stuck", 1, late, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(counts.mayStart(c.user, c.now), c.may) << c.what;
    EXPECT_EQ(counts.nextLapse(start), start + deadline);
    EXPECT_EQ(counts.nextLapse(late), std::nullopt);
    // One of its reads returns at last: that user may check again.
    counts.returned(firstOfUser1);
    EXPECT_TRUE(counts.mayStart(1, late));
}

// The lapse timer's wait, taken from one reading of the clock: a deadline
// that has passed meanwhile is due at once, never in 2^64 ms.
TEST(CheckCounts, ATimersWaitIsRoundedUpAndNeverBelowNothing) {
    struct Case {
        const char* what;
        CheckCounts::Time when;
        std::uint64_t want;
    } cases[] = {
        {"passed a millisecond ago", start - 1ms, 0},
        {"passed a moment ago", start - 1ns, 0},
        {"now", start, 0},
        {"in a moment", start + 1ns, 1},
        {"in a millisecond and a bit", start + 1ms + 1us, 2},
        {"at a check's deadline", start + deadline, Message::checkDeadlineMs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Message::millisecondsUntil(c.when, start), c.want) << c.what;
}

} // namespace check_counts_tests
