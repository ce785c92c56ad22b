#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <sys/types.h>

namespace Message {

// Connections waiting for their turn, each user's in a line of its own, in the
// order they came. Users take turns: whoever goes, its user's next one comes
// after every other user's, so that one user's many never keep another's
// first behind them. Not thread-safe: the loop owns it.
class Lines {
  public:
    using Id = std::uint64_t;
    // Which users may go now.
    using May = std::function<bool(uid_t)>;
    // How much a user will have had once its next (`id`) has gone: the lowest goes first.
    using Rank = std::function<std::uint64_t(uid_t user, Id id)>;

    void join(uid_t user, Id id);
    // Nothing when `id` waits in no line.
    void leave(Id id);
    // Takes the next to go of the users that `may`: the one whose turn comes
    // first, or with `rank`, of those ranked lowest.
    std::optional<Id> take(const May& may, const Rank& rank = {});
    bool empty() const { return order_.empty(); }

  private:
    std::map<Id, uid_t> users_;
    std::map<uid_t, std::deque<Id>> lines_;
    std::deque<uid_t> order_; // users with a line, whose turn comes first first
};

} // namespace Message
