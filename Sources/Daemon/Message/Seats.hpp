#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <span>
#include <sys/types.h>

namespace Message {

// Connections held at once, in all and per user: a user may hold half of
// them, so that no one user fills the door.
inline constexpr std::size_t maxOpenConnections = 64;
inline constexpr std::size_t maxConnectionsPerUser = 32;

// What a user's connections have shown lately (Standings.hpp): `lost` when the
// last of them admitted said nothing until it was closed, or its program or
// process was refused for good; `served` when the last was served.
enum class Standing { lost, unknown, served };

// What a connection brings to the door: its user's standing, and whether its
// program has been read already, so that its check reads nothing. Ordered:
// standing first.
struct Rank {
    Standing standing = Standing::unknown;
    bool read = false;
    friend auto operator<=>(const Rank&, const Rank&) = default;
};

// A connection that holds a seat, as the rule sees it.
struct Holder {
    uid_t user = 0;
    std::size_t ofUser = 0; // connections its user holds
    Rank rank;
    bool served = false; // its request is being checked or served: never displaced
};

// What becomes of a connection that arrives.
enum class Seat {
    take,     // there is room
    displace, // it takes the seat of `victim`
    userFull, // its user holds as many as one user may
    allTaken, // every seat is held by connections it may not displace
};

struct Placement {
    Seat seat;
    std::size_t victim = 0; // with `displace`: which of the holders
};

// Room for the application whoever else connects, however many accounts
// connect. Several accounts together can take every seat, each holding one,
// and any of them may run the application itself; what they cannot all have
// is the application's standing. So when every seat is taken, a newcomer
// takes the seat of a connection ranked below its own, not yet served: the
// lowest ranked, of the user holding the most, the oldest. Of equal rank, it
// does so only when its user, once in, would still hold fewer than that
// connection's user: two crowding users never take one seat from each other
// in turn. Thus the application, served before, is kept out by no number of
// accounts that have not been served (one that holds its admitted connection
// silent loses its standing, and its connection ranks as lost as soon as it
// is past the application's time to speak); a fresh application by none
// whose programs are still to be read, or that were refused or held silent
// before (the users last seen, Standings.hpp). A connection waiting for a
// read of its program ranks below every connection whose program has been
// read. What ranks as high as the application is a user served, which is
// what any user running the application may be anyway.
// `holders`: the connections held, oldest first.
Placement seatFor(uid_t user, std::size_t ofUser, Rank rank, std::span<const Holder> holders);

// The checks behind the seats (Listener.hpp's bounds, CheckCounts.hpp): a
// user's checks count against the user until their threads return, a check
// stuck past its deadline included, even once its connection is closed; in all,
// checks count only until their deadline. Reads that never return (a file on a
// mount that never answers) thus hold at most one user's few threads each,
// never every thread: everyone else's checks, the application's among them,
// still start.

} // namespace Message
