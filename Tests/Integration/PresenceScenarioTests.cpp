#include "ChargeService.hpp"

#include <gtest/gtest.h>

namespace {

using tovrin::test::Json;
using tovrin::test::MacSim;

namespace fs = std::filesystem;

// An application bundle outside "/Applications", so that its removal counts.
fs::path makeBundle() {
    const fs::path bundle = tovrin::test::systemRoot() / "Users" / "me" / "Apps" / "Tovrin.app";
    fs::create_directories(bundle / "Contents" / "MacOS");
    return bundle;
}

bool holding(const Json& s, const Json& m) {
    return s.value("state", "") == "hold" && m["keys"].value("CHTE", "") == "01000000";
}

// The service holding at 80 %, watching `bundle`.
void startHolding(MacSim& mac, ChargeService& service, const fs::path& bundle) {
    ASSERT_TRUE(mac.running()) << mac.error();
    service.writeConfig({{"limit", 80}});
    ASSERT_TRUE(service.start({"--app", bundle.string()}));
    ASSERT_TRUE(service.waitFor(holding)) << service.diagnosis();
}

// Gone for the whole grace period: charging, the adapter and the light are
// handed back, and the service falls silent until the bundle is back.
TEST(PresenceScenario, ABundleGoneForTenMinutesHandsEverythingBackUntilItReturns) {
    MacSim mac("single-key", 600, {"--percent", "80"});
    const fs::path bundle = makeBundle();
    ChargeService service(mac);
    ASSERT_NO_FATAL_FAILURE(startHolding(mac, service, bundle));
    ASSERT_TRUE(
        service.waitFor([](const Json&, const Json& m) { return m["keys"].value("ACLC", "") == "03"; }));

    fs::remove_all(bundle);
    ASSERT_TRUE(service.waitForLog("app missing at " + bundle.string() +
                                   " — handing the charge back to macOS in 600s unless it comes back"))
        << service.diagnosis();
    ASSERT_TRUE(service.waitForLog("app gone — charge, adapter and LED handed back to macOS; service dormant "
                                   "(uninstall with uninstall-service.sh)"))
        << service.diagnosis();
    EXPECT_TRUE(service.waitFor([](const Json&, const Json& m) {
        const auto& k = m["keys"];
        return k.value("CHTE", "") == "00000000" && k.value("CHIE", "") == "00" &&
               k.value("ACLC", "") == "00";
    })) << service.diagnosis();
    EXPECT_EQ(service.count(service.log(), "app missing at"), 1);

    // Dormant: nothing written, status.json left as it was.
    const Json frozen = service.status();
    const auto writes = mac.writes().size();
    ASSERT_TRUE(service.runFor(300));
    EXPECT_EQ(service.status(), frozen);
    EXPECT_EQ(mac.writes().size(), writes) << mac.writes().dump();
    int lightHandedBack = 0; // with the keys, and never again by a dormant tick
    for (const auto& w : mac.writes())
        lightHandedBack += w["key"] == "ACLC" && w["bytes"] == "00";
    EXPECT_EQ(lightHandedBack, 1) << mac.writes().dump();

    // Reinstalled: noticed by the dormant service's poll, and it holds again.
    fs::create_directories(bundle / "Contents");
    ASSERT_TRUE(service.waitForLog("app is back — Tovrin takes the charge again")) << service.diagnosis();
    EXPECT_TRUE(service.waitFor(holding)) << service.diagnosis();
}

// Back within the grace period: no hand-back and no line for the return. The
// bundle goes and comes back at one instant of the Mac's clock, however long
// the test takes between the miss and the return.
void takenAwayAndBack(const std::function<void(const fs::path&)>& takeAway,
                      const std::function<void(const fs::path&)>& bringBack) {
    MacSim mac("single-key", 600, {"--percent", "80"});
    const fs::path bundle = makeBundle();
    ChargeService service(mac);
    ASSERT_NO_FATAL_FAILURE(startHolding(mac, service, bundle));

    ASSERT_TRUE(mac.pause());
    takeAway(bundle);
    ASSERT_TRUE(service.waitForLog("app missing at ")) << service.diagnosis();
    bringBack(bundle);
    ASSERT_TRUE(mac.resume());

    // Past the check that follows the grace period.
    ASSERT_TRUE(service.runFor(660));
    EXPECT_TRUE(holding(service.status(), mac.status())) << service.diagnosis();
    const std::string log = service.log();
    EXPECT_EQ(service.count(log, "app missing at "), 1) << log;
    EXPECT_EQ(service.count(log, "app gone"), 0) << log;
    EXPECT_EQ(service.count(log, "app is back"), 0) << log;
}

fs::path aside(const fs::path& bundle) {
    return bundle.parent_path() / "Tovrin (old).app";
}

TEST(PresenceScenario, ABundleRenamedAwayAndBackChangesNothing) {
    takenAwayAndBack([](const fs::path& b) { fs::rename(b, aside(b)); },
                     [](const fs::path& b) { fs::rename(aside(b), b); });
}

TEST(PresenceScenario, ABundleDeletedAndInstalledAgainWithinFiveMinutesChangesNothing) {
    takenAwayAndBack([](const fs::path& b) { fs::remove_all(b); },
                     [](const fs::path& b) { fs::create_directories(b / "Contents"); });
}

} // namespace
