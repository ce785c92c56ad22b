#pragma once

#include <cstddef>
#include <cstdint>
#include <uv.h>

// The message service's listener: a Unix socket in the system's run directory,
// one request per connection. A client is admitted only when the process that
// connected runs the application signed by this service's own team (checked
// off the loop); it is told so, and only then may it send its request, which
// counts only when this same process sent it and still runs that program.
namespace Message {

// Bounds that leave room for the application whoever else connects: the
// connections held (Seats.hpp, with the rule for a newcomer when all are
// taken, by the standing of its user: Standings.hpp), the checks under way per user and in all, and the reads
// of programs among them (those beyond wait their turn, users taking turns; Seats.hpp says how long a check
// counts), and each user's full checks in a minute (CheckBudget.hpp).
inline constexpr std::size_t maxChecksPerUser = 4;
inline constexpr std::size_t maxCheckThreads = 16;
// Programs read at once, in all (one per user): hashing takes two cores at most.
inline constexpr std::size_t maxReads = 2;
// Real time: a peer that says nothing is let go; a check that takes longer
// than a program of the bundle can take is given up.
inline constexpr uint64_t readTimeoutMs = 5000;
inline constexpr uint64_t checkDeadlineMs = 3000;
// The application sends its request as soon as it is admitted: a connection
// admitted and silent for longer holds its seat as one whose user lost its
// standing (Seats.hpp), and gives it up to anyone ranked higher.
inline constexpr uint64_t silentGraceMs = 1000;
// Connections taken from the socket's queue in one turn of the loop: each
// costs the service about 15 µs, kernel included (Bench/churn-tick), so a
// turn stays under half a millisecond however fast others connect.
inline constexpr std::size_t acceptsPerTurn = 16;

} // namespace Message

// Listens on the loop; logs "XPC listening on com.tovrin.daemon.xpc".
void startXPCListener(uv_loop_t* loop);
