#include "Daemon/Message/CheckBudget.hpp"

#include <gtest/gtest.h>

namespace check_budget_tests {

using Message::CheckBudget;
using namespace std::chrono_literals;

constexpr uid_t nobody = 65534;
constexpr uid_t application = 501;
const CheckBudget::Time start{};

// "nobody" re-stamps its program before each connection: each costs a full
// check until it has had its few of the minute, while another user's are its own.
TEST(CheckBudget, AUserHasItsFewFullChecksAMinuteAndNoOneElsesCount) {
    CheckBudget budget;
    for (std::size_t i = 0; i < CheckBudget::perWindow; ++i) {
        EXPECT_FALSE(budget.exhausted(nobody, start + i * 1s)) << i;
        budget.spend(nobody, start + i * 1s);
    }
    budget.spend(application, start);
    const auto last = start + (CheckBudget::perWindow - 1) * 1s;
    struct Case {
        const char* what;
        uid_t user;
        CheckBudget::Time now;
        std::size_t spent;
        bool exhausted;
    } cases[] = {
        {"at once", nobody, last, CheckBudget::perWindow, true},
        {"just before the first is a minute old", nobody, start + CheckBudget::window - 1ms,
         CheckBudget::perWindow, true},
        {"once it is", nobody, start + CheckBudget::window, CheckBudget::perWindow - 1, false},
        {"a minute after the last", nobody, last + CheckBudget::window, 0, false},
        {"the application's user meanwhile", application, last, 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(budget.spentBy(c.user, c.now), c.spent) << c.what;
        EXPECT_EQ(budget.exhausted(c.user, c.now), c.exhausted) << c.what;
    }
}

// What its reads read counts for a minute too; a refusal read nothing.
TEST(CheckBudget, ReadsCountWhatTheyRead) {
    CheckBudget budget;
    budget.spend(nobody, start, 64 << 20);
    budget.spend(nobody, start + 10s);
    budget.spend(nobody, start + 20s, 1 << 20);
    EXPECT_EQ(budget.readBy(nobody, start + 20s), (64u << 20) + (1u << 20));
    EXPECT_EQ(budget.readBy(nobody, start + CheckBudget::window), 1u << 20);
    EXPECT_EQ(budget.readBy(application, start + 20s), 0u);
}

// A read that root's change of the program undid is taken back, and only it.
TEST(CheckBudget, AReadForgivenNoLongerCounts) {
    CheckBudget budget;
    budget.spend(application, start, 1 << 20);
    budget.spend(application, start + 1s, 1 << 20);
    budget.forgive(application, start + 1s);
    budget.forgive(nobody, start + 1s);
    EXPECT_EQ(budget.spentBy(application, start + 2s), 1u);
    EXPECT_EQ(budget.readBy(application, start + 2s), 1u << 20);
    budget.forgive(application, start);
    EXPECT_EQ(budget.spentBy(application, start + 2s), 0u);
    budget.spend(application, start + 3s); // a user forgiven all it spent is kept again
    EXPECT_EQ(budget.spentBy(application, start + 3s), 1u);
}

TEST(CheckBudget, TheUserThatSpentLongestAgoMakesRoom) {
    CheckBudget budget;
    budget.spend(nobody, start);
    for (uid_t user = 2000; user < 2256; ++user)
        budget.spend(user, start + 1s);
    EXPECT_EQ(budget.spentBy(nobody, start + 1s), 0u);
    EXPECT_EQ(budget.spentBy(2000, start + 1s), 1u);
}

} // namespace check_budget_tests
