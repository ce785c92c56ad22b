#pragma once

#include "Seats.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <sys/types.h>

namespace Message {

// Each user's standing at the door (Seats.hpp). Bounded: the users served
// last, and apart from them the users that lost their standing last, so that
// no number of accounts losing theirs pushes out the application's user's.
// A user forgotten is unknown again.
class Standings {
  public:
    static constexpr std::size_t servedKept = 256;
    static constexpr std::size_t lostKept = 1024;

    // A request of `user` was served.
    void served(uid_t user);
    // A connection of `user` was admitted and closed before it sent its
    // request, or its program or process was refused for good.
    void lost(uid_t user);
    Standing of(uid_t user) const;

  private:
    using Last = std::map<uid_t, std::uint64_t>; // when each was last so
    void mark(Last& into, Last& outOf, std::size_t kept, uid_t user);

    Last served_;
    Last lost_;
    std::uint64_t marks_ = 0;
};

} // namespace Message
