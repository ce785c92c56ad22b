// The charge service's own detection, run against every profile of the
// simulated Mac. Each profile is its own test in a process of its own, because
// the macOS rule is decided once per process.
#include "Daemon/Gate/SMCGate.hpp"
#include "MacSimFixture.hpp"
#include "OwnProcess.hpp"
#include "Shared/SMC/SMC.hpp"
#include "Shared/SMC/SMCKeys.hpp"

#include <gtest/gtest.h>

namespace {

using Mechanism = ChargeGate::Mechanism;
using AdapterCut = ChargeGate::AdapterCut;

// Pairs a profile with what detection must return for it: the mechanism and adapter cut it finds,
// or the kind of failure.
struct Expected {
    const char* profile;
    std::variant<ChargeGate, GateFailure> result;
};

// Makes gtest print the profile name for a parameter instead of the raw bytes of the struct.
void PrintTo(const Expected& e, std::ostream* out) {
    *out << e.profile;
}

class Detection : public ::testing::TestWithParam<Expected> {};

TEST_P(Detection, TheServiceFindsWhatTheProfileOffers) {
    if (tovrin::test::ranInOwnProcess()) return;
    tovrin::test::MacSim mac(GetParam().profile);
    ASSERT_TRUE(mac.running()) << mac.error();
    // The global gConn is opened before detect and closed afterwards, then set back to 0 so that
    // nothing later sees a closed connection.
    ASSERT_EQ(smc::SMCOpen(gConn), platform::kIOReturnSuccess);
    EXPECT_EQ(ChargeGate::detect(false), GetParam().result);
    smc::SMCClose(gConn);
    gConn = 0;
}

// The "locked" profile must fail as systemLocked. The "no-key" and "desktop" profiles must both
// fail as noKey.
INSTANTIATE_TEST_SUITE_P(
    Profiles, Detection,
    ::testing::Values(Expected{"single-key", ChargeGate{Mechanism::singleKey, AdapterCut::chie}},
                      Expected{"key-pair", ChargeGate{Mechanism::keyPair, AdapterCut::ch0j}},
                      Expected{"key-pair-ch0i", ChargeGate{Mechanism::keyPair, AdapterCut::ch0i}},
                      Expected{"firmware-band", ChargeGate{Mechanism::firmwareBand, AdapterCut::none}},
                      Expected{"native-limit", ChargeGate{Mechanism::nativeLimit, AdapterCut::none}},
                      Expected{"locked", GateFailure{GateFailure::Kind::systemLocked}},
                      Expected{"no-key", GateFailure{GateFailure::Kind::noKey}},
                      Expected{"desktop", GateFailure{GateFailure::Kind::noKey}}),
    [](const auto& info) {
        // Builds each test's name from its profile, with the hyphens removed, because gtest names
        // take only letters, digits and underscores. For example, "key-pair-ch0i" becomes
        // "keypairch0i".
        std::string name = info.param.profile;
        std::erase(name, '-');
        return name;
    });

} // namespace
