#include "Daemon/Message/Lines.hpp"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace lines_tests {

using Message::Lines;

constexpr uid_t nobody = 65534;
constexpr uid_t application = 501;
constexpr uid_t bob = 1001;

std::vector<Lines::Id> takeAll(Lines& lines, const Lines::May& may, const Lines::Rank& rank = {}) {
    std::vector<Lines::Id> taken;
    while (auto id = lines.take(may, rank))
        taken.push_back(*id);
    return taken;
}

const Lines::May anyone = [](uid_t) { return true; };

// "nobody" queues forty, then the application one and bob two: each user's
// next comes after every other user's, whoever came first.
TEST(Lines, UsersTakeTurnsWhateverOneOfThemQueues) {
    Lines lines;
    for (Lines::Id id = 1; id <= 40; ++id)
        lines.join(nobody, id);
    lines.join(application, 41);
    lines.join(bob, 42);
    lines.join(bob, 43);
    lines.leave(2);  // closed while it waited
    lines.leave(99); // never queued
    const std::vector<Lines::Id> first = {1, 41, 42, 3, 43, 4, 5};
    auto taken = takeAll(lines, anyone);
    ASSERT_GE(taken.size(), first.size());
    EXPECT_EQ(std::vector(taken.begin(), taken.begin() + 7), first);
    EXPECT_EQ(taken.size(), 42u);
    EXPECT_TRUE(lines.empty());
}

TEST(Lines, AUserThatMayNotGoIsPassedOverAndKeepsItsTurn) {
    Lines lines;
    lines.join(nobody, 1);
    lines.join(nobody, 2);
    lines.join(application, 3);
    lines.join(application, 4);
    // Nobody's checks are at its cap.
    EXPECT_EQ(lines.take([](uid_t u) { return u != nobody; }), 3u);
    EXPECT_EQ(lines.take([](uid_t) { return false; }), std::nullopt);
    EXPECT_EQ(takeAll(lines, anyone), (std::vector<Lines::Id>{1, 4, 2}));
}

// Reads: by the bytes each user will have had read once its next is. Sixty
// accounts each with a 64 MiB copy waiting, half of them read once already;
// the application, freshly installed, 2 MB, its last version read before: it
// goes first, then the accounts not read yet, in turn.
TEST(Lines, ARankedTurnGoesToWhoWillHaveHadLeast) {
    Lines lines;
    constexpr std::uint64_t copy = 64 << 20, program = 2 << 20;
    std::map<uid_t, std::uint64_t> had;
    std::map<Lines::Id, std::uint64_t> size;
    for (uid_t user = 2000; user < 2060; ++user) {
        lines.join(user, user);
        size[user] = copy;
        had[user] = user % 2 ? copy : 0;
    }
    lines.join(application, 1);
    size[1] = program;
    had[application] = program;
    const Lines::Rank rank = [&](uid_t user, Lines::Id id) { return had[user] + size[id]; };
    EXPECT_EQ(lines.take(anyone, rank), 1u);
    EXPECT_EQ(lines.take(anyone, rank), 2000u);
    EXPECT_EQ(lines.take(anyone, rank), 2002u);
    EXPECT_EQ(lines.take([](uid_t u) { return u % 2 == 1; }, rank), 2001u);
}

} // namespace lines_tests
