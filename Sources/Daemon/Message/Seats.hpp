#pragma once

#include <cstddef>

namespace Message {

// Connections held at once, in all and per user: a user may hold half of
// them, so that no one user fills the door.
inline constexpr std::size_t maxOpenConnections = 64;
inline constexpr std::size_t maxConnectionsPerUser = 32;

// What becomes of a connection that arrives.
enum class Seat {
    take,     // there is room
    displace, // it takes the seat of an unserved connection of the user holding the most
    userFull, // its user holds as many as one user may
    allTaken, // every seat is held, by users holding no more than its own would
};

// Room for the application whoever else connects. Several accounts together
// can take every seat; then a newcomer whose user, once in, would still hold
// fewer connections than the user holding the most takes the seat of that
// user's oldest connection not yet served: queued, being checked, or admitted
// and still silent (the application speaks as soon as it is admitted; a
// silent seat would otherwise be held until its time-out and taken again at
// once). "Fewer once in" keeps two crowding users from taking one seat from
// each other in turn.
// `open`: connections held; `ofUser`: by the newcomer's user; `most`: by the user holding the most.
constexpr Seat seatFor(std::size_t open, std::size_t ofUser, std::size_t most) {
    if (ofUser >= maxConnectionsPerUser) return Seat::userFull;
    if (open < maxOpenConnections) return Seat::take;
    return ofUser + 1 < most ? Seat::displace : Seat::allTaken;
}

// The checks behind the seats (Listener.hpp's bounds, CheckCounts.hpp): a
// user's checks count against the user until their threads return, a check
// stuck past its deadline included, even once its connection is closed; in all,
// checks count only until their deadline. Reads that never return (a file on a
// mount that never answers) thus hold at most one user's few threads each,
// never every thread: everyone else's checks, the application's among them,
// still start.

} // namespace Message
