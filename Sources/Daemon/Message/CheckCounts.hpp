#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <sys/types.h>

namespace Message {

// The checks under way, by user and in all, as Seats.hpp states the rule: a
// check counts against its user until its thread returns, whatever became of
// its connection; against the total only until its deadline.
class CheckCounts {
  public:
    using Time = std::chrono::steady_clock::time_point;
    using Id = std::uint64_t;

    CheckCounts(std::size_t perUser, std::size_t inAll) : perUser_(perUser), inAll_(inAll) {}

    // Whether a check of `user` may start now.
    bool mayStart(uid_t user, Time now) const;
    // Whether any check may start now, whoever asks.
    bool roomInAll(Time now) const;
    // Counts a check that starts, until `deadline` in all and until returned() for its user.
    Id start(uid_t user, Time deadline);
    // Its thread has returned.
    void returned(Id check);
    // When the next check within its deadline passes it, freeing room in all.
    std::optional<Time> nextLapse(Time now) const;

  private:
    struct Check {
        uid_t user;
        Time deadline;
    };
    std::size_t perUser_;
    std::size_t inAll_;
    Id last_ = 0;
    std::map<Id, Check> checks_;
};

// A timer's wait from `now` until `when`, in whole milliseconds rounded up: it
// fires at `when` or just after, and at once when `when` has already passed.
std::uint64_t millisecondsUntil(CheckCounts::Time when, CheckCounts::Time now);

} // namespace Message
