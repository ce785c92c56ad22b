#include "ChargeService.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using tovrin::test::Json;
using tovrin::test::MacSim;

// What a previous version of the service left set on a Mac that has since
// moved to a macOS that closed the charge keys: the light is handed back, the
// run cancelled and the pending requests cleared, in that order after the
// start line; then the service only observes, and writes no charge key.
TEST(LockedScenario, HandsBackWhatWasLeftSetThenOnlyObserves) {
    MacSim mac("locked", 600, {"--percent", "62"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.set("uptime", 3600)); // long after boot: detection does not wait for macOS's limit
    auto lit = tovrin::test::runProgram(tovrin::test::binary("TOVRIN_MACSIM"), {"key", "ACLC", "03"});
    ASSERT_EQ(lit.exitCode, 0) << lit.out << lit.err;
    std::filesystem::create_directories(ChargeService::dataDir());
    std::ofstream(ChargeService::dataDir() / "calibration.json")
        << R"({"phase":"fill","startedAt":1,"phaseSince":1,"soakBanked":0,"runs":[]})";
    std::ofstream(ChargeService::dataDir() / "stats.json") << R"({"topUpSince":1800000000,"since":1})";
    ChargeService service(mac);
    service.writeConfig({{"limit", 10}, {"calibrate", true}, {"topUp", true}});
    const auto before = mac.writes().size();
    ASSERT_TRUE(service.start());

    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s.contains("state"); }))
        << service.diagnosis();
    const Json s = service.status();
    EXPECT_EQ(s["chargeMode"], "none");
    EXPECT_EQ(s["state"], "allow");
    EXPECT_EQ(s["limit"], 20) << "the configured 10, clamped";
    EXPECT_GE(s["pct"], 62) << "charging as macOS lets it";
    EXPECT_EQ(s["discharge"], false);
    EXPECT_EQ(s["cal"], (Json{{"phase", "idle"}, {"runs", Json::array()}}));

    const std::string log = service.log();
    const std::string started =
        "charging via nothing: macOS 27 closed the keys Tovrin writes, observing only";
    std::size_t at = log.find(started);
    ASSERT_NE(at, std::string::npos) << log;
    for (const char* line : {"  macOS 27: MagSafe light handed back to macOS\n",
                             "  macOS 27: calibration in progress cancelled\n",
                             "  macOS 27: pending calibration and Top-up request cleared\n"}) {
        at = log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(service.config()["calibrate"], false);
    EXPECT_EQ(service.config()["topUp"], false);
    EXPECT_EQ(service.config()["limit"], 10);
    EXPECT_EQ(service.readJson("calibration.json")["phase"], "idle");
    EXPECT_FALSE(service.readJson("calibration.json").contains("lastFailure"));
    EXPECT_EQ(service.readJson("stats.json")["topUpSince"], 0);
    EXPECT_FALSE(std::filesystem::is_empty(service.dataDir() / "history")) << "the history goes on";

    // The adapter out and in again, a change of the limit: published, never acted on.
    ASSERT_TRUE(mac.unplug());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s["plugged"] == false; }));
    ASSERT_TRUE(mac.plug());
    service.writeConfig({{"limit", 70}});
    ASSERT_TRUE(
        service.waitFor([](const Json& s, const Json&) { return s["plugged"] == true && s["limit"] == 70; }));
    EXPECT_EQ(service.status()["state"], "allow");
    EXPECT_EQ(service.stop(), 0);

    std::vector<std::string> written;
    const Json all = mac.writes();
    for (std::size_t i = before; i < all.size(); ++i)
        written.push_back(all[i]["key"].get<std::string>() + "=" + all[i]["bytes"].get<std::string>());
    EXPECT_EQ(written, std::vector<std::string>{"ACLC=00"}) << all.dump();
    EXPECT_EQ(service.count(service.log(), "→ state:"), 0);
}

// With the light already macOS's and nothing pending, there is nothing to say.
TEST(LockedScenario, NothingLeftSetGivesNoHandBackLines) {
    MacSim mac("locked", 600, {"--percent", "62"});
    ASSERT_TRUE(mac.running()) << mac.error();
    ASSERT_TRUE(mac.set("uptime", 3600));
    ChargeService service(mac);
    service.writeConfig({{"limit", 80}, {"topUp", false}});
    const auto before = mac.writes().size();
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.waitFor([](const Json& s, const Json&) { return s.contains("state"); }))
        << service.diagnosis();
    EXPECT_EQ(service.stop(), 0);
    EXPECT_EQ(service.count(service.log(), "macOS 27: "), 0) << service.log();
    EXPECT_EQ(mac.writes().size(), before) << mac.writes().dump();
}

} // namespace
