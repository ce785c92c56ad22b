#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <sys/types.h>

namespace Message {

// What each user's connections have cost in full checks: reads of a program
// (and how much they read), and checks that refused, for whatever reason (a
// cause that passes is not kept, and may be brought about at will), save a
// change of the program that only root could make, which no user brings
// about and another user must never spend for the user. A kept
// refusal holds a program only while it is unchanged, and a user may change
// its own as often as it likes (a new time stamp, a copy, a new name): each
// change would buy another check. So a user that has had its few in the last
// minute has its connections turned away at the door, for an accept and a
// close, unless their program is one already read; its checks of that
// program, and other users' checks, go on as before.
class CheckBudget {
  public:
    using Time = std::chrono::steady_clock::time_point;
    // The application's connections cost one read for each version of its
    // program, the rest nothing; an install or an update one or two more (a
    // program launched before its signature is written, then read once
    // signed). Eight leave room for a few of those in a minute.
    static constexpr std::size_t perWindow = 8;
    static constexpr auto window = std::chrono::minutes(1);

    // A full check of `user`'s, that read `bytes` of a program.
    void spend(uid_t user, Time now, std::uint64_t bytes = 0);
    // Takes back what `user` spent at `when`: it was not its doing.
    void forgive(uid_t user, Time when);
    // How many `user` has had within the window before `now`.
    std::size_t spentBy(uid_t user, Time now) const;
    // How much of its programs those read.
    std::uint64_t readBy(uid_t user, Time now) const;
    bool exhausted(uid_t user, Time now) const { return spentBy(user, now) >= perWindow; }

  private:
    // The users that spent last (a user's few times are all it needs).
    static constexpr std::size_t users = 256;
    struct Spent {
        Time at;
        std::uint64_t bytes;
    };
    std::map<uid_t, std::deque<Spent>> spent_; // each user's last few, oldest first
};

} // namespace Message
