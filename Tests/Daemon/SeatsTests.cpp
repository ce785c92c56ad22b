#include "Daemon/Message/Seats.hpp"

#include <gtest/gtest.h>

TEST(Seats, AUserHoldsHalfTheDoorAndANewUserDisplacesTheBusiest) {
    using Message::Seat;
    constexpr auto all = Message::maxOpenConnections;
    constexpr auto perUser = Message::maxConnectionsPerUser;
    struct Case {
        const char* what;
        std::size_t open, ofUser, most;
        Seat want;
    } cases[] = {
        {"an empty door", 0, 0, 0, Seat::take},
        {"room left, the user below its share", all - 1, perUser - 1, perUser, Seat::take},
        {"the user at its share, room left", 10, perUser, perUser, Seat::userFull},
        {"the user at its share, the door full", all, perUser, perUser, Seat::userFull},
        {"two users fill the door, a third comes", all, 0, perUser, Seat::displace},
        {"four users of sixteen each, a fifth comes", all, 0, all / 4, Seat::displace},
        {"four users of sixteen each, one of them comes again", all, all / 4, all / 4, Seat::allTaken},
        {"one fewer than the busiest: in, it would hold as many", all, 15, 16, Seat::allTaken},
        {"two fewer than the busiest", all, 14, 16, Seat::displace},
        {"every seat a user of its own", all, 0, 1, Seat::allTaken},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Message::seatFor(c.open, c.ofUser, c.most), c.want) << c.what;
}
