/*
 * Runs the service's self-test inside a private system root and checks its report. Run with the
 * service's own band rule, every check passes, the root's tmp is left empty, and the config path
 * and log directory are as before. Run with an injected band rule, the report carries exactly one
 * failure. A separate test pins how SelfTestReport counts checks and words its failures.
 */
#include "Daemon/Files/LogFile.hpp"
#include "Daemon/SelfTest/SelfTest.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Platform/SysRoot.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The band of the service, but empty at one limit and hysteresis.
policy::Band brokenAtFiftyAndTen(int64_t limit, int64_t cliLower, int64_t hysteresis) {
    // Only limit 50 with hysteresis 10 gives the empty band 50 to 50. Every other input goes to
    // policy::bounds, so the report should carry a single failure.
    if (limit == 50 && hysteresis == 10) return {50, 50};
    return policy::bounds(limit, cliLower, hysteresis);
}

bool emptyOrMissing(const fs::path& dir) {
    return !fs::exists(dir) || fs::is_empty(dir);
}

// A private system root, as the service's own lies under "/".
class SelfTest : public testing::Test {
  protected:
    // The private root must exist before selfTest writes under it.
    void SetUp() override { fs::create_directories(platform::sysroot()); }
};

TEST_F(SelfTest, TheServicesOwnRulesPassAndNothingIsLeftBehind) {
    const std::string configPath = gConfigPath;
    const std::string logDirectory = LogFile::directory();
    const auto report = selfTest();
    EXPECT_EQ(report.failures(), std::vector<std::string>{});
    EXPECT_EQ(report.exitStatus(), 0);
    // The count is only bounded from below, so adding checks keeps this test passing.
    EXPECT_GT(report.checks(), 121 * 26);
    EXPECT_EQ(report.summary(), "✓ " + std::to_string(report.checks()) + " vérifications, aucune erreur.\n");
    EXPECT_TRUE(emptyOrMissing(platform::systemPath("/tmp")));
    // selfTest may point these globals elsewhere while it runs, but it must leave them as it found
    // them.
    EXPECT_EQ(gConfigPath, configPath);
    EXPECT_EQ(LogFile::directory(), logDirectory);
}

TEST_F(SelfTest, ABrokenBandRuleIsReportedAndFails) {
    const auto report = selfTest(brokenAtFiftyAndTen);
    EXPECT_EQ(report.exitStatus(), 1);
    EXPECT_EQ(report.summary(), "✗ 1 erreur(s) sur " + std::to_string(report.checks()) +
                                    " vérifications :\n  - plage vide à limite=50 hystérésis=10\n");
    EXPECT_TRUE(emptyOrMissing(platform::systemPath("/tmp")));
}

TEST(SelfTestReport, ValuesThatDifferAreShownWithWhatWasWanted) {
    SelfTestReport r;
    r.expectEqual(std::string("freeze"), std::string("carryOn(toward: 75)"), "dans la plage : geler");
    r.expectEqual(std::optional<long long>(), std::optional<long long>(80), "limite par défaut");
    r.expectEqual(70, 70, "limite écrite en décimal");
    r.expect(true, "rien");
    // expect and expectEqual each count one check, but only mismatches become failures, worded
    // "label: got X, want Y". An empty optional is shown as nil.
    EXPECT_EQ(r.checks(), 4);
    EXPECT_EQ(r.failures(),
              (std::vector<std::string>{"dans la plage : geler: got freeze, want carryOn(toward: 75)",
                                        "limite par défaut: got nil, want 80"}));
}

} // namespace
