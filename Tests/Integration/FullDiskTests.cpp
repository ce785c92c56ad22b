// The data directory on a full disk or read-only: the service cannot record
// its state, its counters or the history, but it keeps holding the limit, and
// says once why it cannot record. No mount is needed: `no-room` lets no file of
// the service grow, or takes from root its right to ignore a directory's mode.
#include "ChargeService.hpp"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tovrin::test::Json;
using tovrin::test::MacSim;

struct Trouble {
    const char* what;
    const char* restriction; // no-room's first argument
    const char* reason;
};

void PrintTo(const Trouble& t, std::ostream* out) {
    *out << t.what;
}

class FullDisk : public testing::TestWithParam<Trouble> {};

TEST_P(FullDisk, TheLimitHoldsAndTheReasonIsSaidOnce) {
    MacSim mac("single-key", 600, {"--percent", "76"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ChargeService::writeConfig({{"limit", 80}, {"history", true}});
    if (std::string_view(GetParam().restriction) == "read-only")
        fs::permissions(ChargeService::dataDir(), fs::perms(0555));

    ChargeService service(mac);
    ASSERT_TRUE(service.start({GetParam().restriction, TOVRIN_DAEMON_PATH}, TOVRIN_NO_ROOM));
    // Charged up to the limit and held there for half an hour, nothing recorded.
    if (!mac.waitFor([](const Json& m) { return m["keys"].value("CHTE", "") == "01000000"; }, 20s)) {
        const std::string said = service.out() + service.err();
        // 125: no-room could not set the restriction up, e.g. root without
        // CAP_SETPCAP cannot give up CAP_DAC_OVERRIDE.
        if (service.waitForExit(0ms) == 125) GTEST_SKIP() << said;
        FAIL() << said;
    }
    // Where it stopped depends on how fast this machine ticks at 600x; that it
    // charges no further does not.
    const int heldAt = mac.status()["battery"].value("percent", 0);
    ASSERT_TRUE(service.runFor(1800));
    const Json m = mac.status();
    EXPECT_EQ(m["keys"].value("CHTE", ""), "01000000");
    EXPECT_LE(m["battery"].value("percent", 0), heldAt);
    EXPECT_FALSE(fs::exists(ChargeService::dataDir() / "status.json"));

    const std::string said = "\u26A0\uFE0F cannot record in /Library/Application Support/Tovrin: ";
    const std::string whole = said + GetParam().reason + " \u2014 the limit is still enforced";
    // Standard output, as daemon.log may lie on the same full disk.
    ASSERT_TRUE(
        mac.waitFor([&](const Json&) { return ChargeService::count(service.out(), whole) >= 1; }, 10s))
        << service.out();
    EXPECT_EQ(ChargeService::count(service.out(), said), 1) << service.out();
}

// A full disk fails a write with "No space left on device"; a file that may not
// grow fails it the same way, with its own reason. A directory the service may
// not write says "Permission denied" where a read-only mount says
// "Read-only file system".
INSTANTIATE_TEST_SUITE_P(, FullDisk,
                         testing::Values(Trouble{"full", "full", "File too large"},
                                         Trouble{"readOnly", "read-only", "Permission denied"}),
                         [](const testing::TestParamInfo<Trouble>& info) { return info.param.what; });

} // namespace
