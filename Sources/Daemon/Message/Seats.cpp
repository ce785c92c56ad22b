/*
 * Picks the seat a newcomer may take when every seat is held: the lowest ranked unserved holder of
 * another user, preferring the user holding most, the oldest on ties.
 */
#include "Seats.hpp"

namespace Message {

Placement seatFor(uid_t user, std::size_t ofUser, Rank rank, std::span<const Holder> holders) {
    if (ofUser >= maxConnectionsPerUser) return {Seat::userFull};
    if (holders.size() < maxOpenConnections) return {Seat::take};
    std::optional<std::size_t> victim;
    for (std::size_t i = 0; i < holders.size(); ++i) {
        const auto& h = holders[i];
        if (h.served || h.user == user) continue;
        // Equal rank: newcomer's user holding 2 against a user holding 4 gives 3 < 4, eligible;
        // against 3, not.
        if (!(h.rank < rank || (h.rank == rank && ofUser + 1 < h.ofUser))) continue;
        const auto& best = holders[victim.value_or(i)];
        if (!victim || h.rank < best.rank || (h.rank == best.rank && h.ofUser > best.ofUser)) victim = i;
    }
    if (!victim) return {Seat::allTaken};
    return {Seat::displace, *victim};
}

} // namespace Message
