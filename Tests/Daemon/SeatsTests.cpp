/*
 * Checks Message::seatFor, which decides whether a newcomer connection from a user may have a seat
 * among the current holders. The outcome is to take a free seat, to be refused because its user is
 * at its share, to find all seats taken, or to displace the holder at a victim index. A Rank pairs
 * a standing with whether the holder's program has read, and these decide who may be displaced.
 * The door and with helpers build holder lists oldest first.
 */
#include "Daemon/Message/Seats.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace seats_tests {

using Message::Holder;
using Message::Rank;
using Message::Seat;
using Message::Standing;
// The door's total seats and each user's share come from Message, so the cases follow whatever
// those values are.
constexpr auto all = Message::maxOpenConnections;
constexpr auto perUser = Message::maxConnectionsPerUser;

constexpr Rank lost{Standing::lost, true};
constexpr Rank unread{Standing::unknown, false};
constexpr Rank fresh{Standing::unknown, true};
constexpr Rank served{Standing::served, true};

// `count` seats, oldest first, held `each` a user by users from 1000 on, all ranked `rank`.
std::vector<Holder> door(std::size_t count, std::size_t each, Rank rank) {
    std::vector<Holder> holders;
    for (std::size_t i = 0; i < count; ++i)
        holders.push_back({static_cast<uid_t>(1000 + i / each), each, rank, false});
    return holders;
}

// Takes the list by value and re-ranks only the seat at index at.
std::vector<Holder> with(std::vector<Holder> holders, std::size_t at, Rank rank) {
    holders[at].rank = rank;
    return holders;
}

TEST(Seats, ANewcomerTakesOnlyTheSeatOfOneRankedBelowIt) {
    constexpr uid_t newcomer = 7;
    auto beingServed = door(all, 1, lost);
    for (auto& h : beingServed)
        h.served = true;
    auto itsOwn = door(all, 1, fresh);
    // Seat 5 goes to the newcomer's own user and is the only seat ranked below it, so no one else
    // can be displaced.
    itsOwn[5] = {newcomer, 1, lost, false};
    struct Case {
        const char* what;
        std::size_t ofUser;
        Rank rank;
        std::vector<Holder> holders;
        Seat want;
        // Index of the holder to be replaced; it stays 0 unless a case displaces the youngest
        // seat.
        std::size_t victim = 0;
    } cases[] = {
        {"an empty door", 0, fresh, {}, Seat::take},
        {"room left, the user below its share", perUser - 1, fresh, door(all - 1, perUser, fresh),
         Seat::take},
        {"the user at its share, room left", perUser, served, door(10, perUser, fresh), Seat::userFull},
        {"the user at its share, the door full", perUser, served, door(all, 1, lost), Seat::userFull},
        // Of equal rank, the busiest user's oldest, and only while the newcomer's would hold fewer.
        {"two users fill the door, a third comes", 0, fresh, door(all, perUser, fresh), Seat::displace, 0},
        {"four users of sixteen each, one of them comes again", all / 4, fresh, door(all, all / 4, fresh),
         Seat::allTaken},
        {"one fewer than the busiest: in, it would hold as many", 15, fresh, door(all, 16, fresh),
         Seat::allTaken},
        {"two fewer than the busiest", 14, fresh, door(all, 16, fresh), Seat::displace, 0},
        {"every seat a user of its own, as the newcomer is", 0, fresh, door(all, 1, fresh), Seat::allTaken},
        // Ranked below: the lowest, however young.
        {"every seat a user of its own, the newcomer served before", 0, served, door(all, 1, fresh),
         Seat::displace, 0},
        {"every seat a user that held its connection silent", 0, fresh, door(all, 1, lost), Seat::displace,
         0},
        {"every seat waiting for a read, the newcomer's program read", 0, fresh, door(all, 1, unread),
         Seat::displace, 0},
        {"the youngest seat the lowest", 0, served, with(door(all, 1, fresh), all - 1, lost), Seat::displace,
         all - 1},
        {"only the newcomer's own user's ranked below it", 0, fresh, itsOwn, Seat::allTaken},
        {"every seat being served", 0, served, beingServed, Seat::allTaken},
        {"the newcomer ranked below every seat", 0, lost, door(all, 1, unread), Seat::allTaken},
    };
    // Among equals, take the case "two fewer than the busiest": the newcomer's user holds 14 seats
    // and would hold 15 once in, fewer than the busiest user's 16, so the busiest user's oldest
    // seat at index 0 is displaced. At 15 it would hold 16, as many as the busiest, so all seats
    // are taken.
    for (const auto& c : cases) {
        const auto place = Message::seatFor(newcomer, c.ofUser, c.rank, c.holders);
        EXPECT_EQ(place.seat, c.want) << c.what;
        EXPECT_EQ(place.victim, c.victim) << c.what;
    }
}

} // namespace seats_tests
