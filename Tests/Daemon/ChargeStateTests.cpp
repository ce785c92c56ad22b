/*
 * Checks that each charge state's name maps back to that state, and that unknown or differently
 * cased names map to nothing.
 */
#include "Daemon/Gate/ChargeState.hpp"

#include <gtest/gtest.h>

TEST(ChargeState, NamesRoundTripAndUnknownNamesAreNothing) {
    for (auto state : {ChargeState::allow, ChargeState::hold, ChargeState::discharge})
        EXPECT_EQ(chargeStateNamed(name(state)), state);
    EXPECT_EQ(name(ChargeState::discharge), "discharge");
    EXPECT_EQ(chargeStateNamed("Hold"), std::nullopt);
    EXPECT_EQ(chargeStateNamed(""), std::nullopt);
}
