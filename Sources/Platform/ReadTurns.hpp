#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <sys/types.h>

namespace platform::codesign {

// Whose read of a program comes next. At most `slots` reads at once in all and
// one per user; users take turns, so that one user asking for many never keeps
// another's first read waiting. A read past its deadline leaves its slot (held
// in the kernel, it spends no core; a hash checks the time between blocks) but
// keeps its user's turn until it returns. Not thread-safe: its owner locks.
class ReadTurns {
  public:
    using Ticket = std::uint64_t;
    using Time = std::chrono::steady_clock::time_point;

    explicit ReadTurns(std::size_t slots) : slots_(slots) {}

    // A place in `user`'s line.
    Ticket ask(uid_t user);
    // Whether `ticket` reads now; if so its read has begun and holds a slot
    // until `deadline`, its user's turn until end().
    bool begin(Ticket ticket, Time now, Time deadline);
    // Its read has returned.
    void end(Ticket ticket);
    // It waits no longer.
    void withdraw(Ticket ticket);

    // Whether a read of `user`'s is under way, past its deadline or not.
    bool reading(uid_t user) const;
    // When the next slot frees by a deadline passing, if one will.
    std::optional<Time> nextDeadline(Time now) const;

  private:
    struct Read {
        uid_t user;
        Time deadline;
    };
    std::size_t slots_;
    Ticket last_ = 0;
    std::map<Ticket, uid_t> waiting_;
    std::map<uid_t, std::deque<Ticket>> lines_;
    std::deque<uid_t> order_; // users with a line, whose turn comes first first
    std::map<Ticket, Read> reads_;
};

} // namespace platform::codesign
