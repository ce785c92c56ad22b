#include "Daemon/Message/Standings.hpp"

#include <gtest/gtest.h>

namespace standings_tests {

using Message::Standing;
using Message::Standings;

constexpr uid_t application = 501;
constexpr uid_t nobody = 65534;

// A user's standing is what its connections did last.
TEST(Standings, AUserStandsAsItsLastConnectionDid) {
    Standings standings;
    EXPECT_EQ(standings.of(application), Standing::unknown);
    standings.served(application);
    standings.lost(nobody);
    EXPECT_EQ(standings.of(application), Standing::served);
    EXPECT_EQ(standings.of(nobody), Standing::lost);
    standings.lost(application); // held a connection silent
    standings.served(nobody);
    EXPECT_EQ(standings.of(application), Standing::lost);
    EXPECT_EQ(standings.of(nobody), Standing::served);
}

// Accounts without number losing their standing never push out the
// application's user's; accounts served push out only the oldest served, and
// one that lost its standing is forgotten only after as many more did.
TEST(Standings, ManyAccountsForgetOnlyTheirLikes) {
    Standings standings;
    standings.served(application);
    standings.lost(nobody);
    for (uid_t account = 100000; account < 100000 + 2 * Standings::lostKept; ++account)
        standings.lost(account);
    EXPECT_EQ(standings.of(application), Standing::served);
    EXPECT_EQ(standings.of(nobody), Standing::unknown);
    EXPECT_EQ(standings.of(100000 + 2 * Standings::lostKept - 1), Standing::lost);

    for (uid_t account = 200000; account < 200000 + Standings::servedKept - 1; ++account)
        standings.served(account);
    EXPECT_EQ(standings.of(application), Standing::served);
    standings.served(300000);
    EXPECT_EQ(standings.of(application), Standing::unknown);
}

} // namespace standings_tests
