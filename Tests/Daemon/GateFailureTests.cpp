/*
 * Pins the user-facing message and the diagnostic detail of the noKey and systemLocked failure
 * kinds to exact UTF-8 bytes, so any change of wording fails here.
 */
#include "Daemon/Gate/SMCGate.hpp"

#include <gtest/gtest.h>

namespace {

TEST(GateFailureTexts, AreTheUsersWordsByteForByte) {
    GateFailure noKey{GateFailure::Kind::noKey};
    GateFailure locked{GateFailure::Kind::systemLocked};
    EXPECT_EQ(noKey.message(),
              "Tovrin couldn\xE2\x80\x99t find a way to control charging on this Mac. It needs an "
              "Apple Silicon Mac, an M1 or newer.");
    EXPECT_EQ(noKey.detail(), "no known charge-control key (looked for CHTE, CH0B+CH0C, bfF0/bfD0/bfE0)");
    // This test runs on a pretended macOS 27.
    EXPECT_EQ(locked.message(),
              "macOS 27 changed the way charging is controlled; Tovrin can\xE2\x80\x99t hold a "
              "limit on this version yet.");
    // The locked detail names the macOS version under test, so it depends on the pretended system
    // version.
    EXPECT_EQ(locked.detail(),
              "macOS 27: CHTE/CH0B/CH0C empty and bfF0/bfD0/bfE0 refused (kIOReturnNotPrivileged) "
              "even for root \xE2\x80\x94 not probed, see SystemLock");
}

} // namespace
