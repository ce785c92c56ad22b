/*
 * Checks the daemon's command-line handling against tables of cases: numeric parsing and clamping,
 * option values over a set of defaults, which tool is dispatched when several flags are given, and
 * the firmware-test band derived from a charge. Each table is walked in one loop, and the input is
 * streamed into the assertion message so a failure names its case.
 */
#include "Daemon/Gate/FirmwareTest.hpp"
#include "Daemon/Startup/CommandLine.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Starts from a default whose configPath is "default.json", so a case can tell whether --config
// replaced it; in the cases, limit and lower otherwise stay at 80 and -1.
CommandLine parse(std::vector<std::string_view> args) {
    return parseCommandLine(args, CommandLine{.configPath = "default.json"});
}

// Out-of-range values clamp rather than fail: "1001" gives 1000, and a 26-digit overflow still
// gives 1000 or -1000. Leading zeros and a single sign are accepted. Whitespace, a lone or doubled
// sign, hex, decimals and suffixes give nullopt.
TEST(CommandLine, NumbersAreSignAndDigitsOnlyAndBounded) {
    struct Case {
        std::string_view text;
        std::optional<long long> value;
    } cases[] = {
        {"75", 75},
        {"+75", 75},
        {"-1", -1},
        {"007", 7},
        {"1000", 1000},
        {"1001", 1000},
        {"99999999999999999999999999", 1000},
        {"-99999999999999999999999999", -1000},
        {"abc", std::nullopt},
        {"75%", std::nullopt},
        {"7.5", std::nullopt},
        {" 75", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCliNumber(c.text), c.value) << "'" << c.text << "'";
}

// A later option overrides an earlier one. A trailing option with no value, or an unparsable
// number, leaves the previous value. The next word is taken as the value even when it looks like
// an option. Option names are case-sensitive and have no short forms.
TEST(CommandLine, OptionsAndTheirValues) {
    struct Case {
        std::vector<std::string_view> args;
        long long limit;
        long long lower;
        std::string config;
        std::optional<std::string> app;
    } cases[] = {
        {{}, 80, -1, "default.json", std::nullopt},
        {{"--limit", "abc"}, 80, -1, "default.json", std::nullopt},
        {{"--limit", "75", "--limit"}, 75, -1, "default.json", std::nullopt},
        {{"--limit", "75", "--limit", "60"}, 60, -1, "default.json", std::nullopt},
        {{"--lower", "-1"}, 80, -1, "default.json", std::nullopt},
        {{"--lower", "70", "--limit", "--probe"},
         80,
         70,
         "default.json",
         std::nullopt}, // "--probe" is the value
        {{"--config", "/tmp/c.json", "--app", "/Applications/Tovrin.app"},
         80,
         -1,
         "/tmp/c.json",
         "/Applications/Tovrin.app"},
        {{"--config"}, 80, -1, "default.json", std::nullopt},
        {{"--app", "--limit", "70"}, 80, -1, "default.json", "--limit"}, // values are taken as given
        {{"--LIMIT", "70", "limit", "-l", "70"}, 80, -1, "default.json", std::nullopt},
    };
    for (const auto& c : cases) {
        auto line = parse(c.args);
        // Joins the arguments with spaces so a failing case prints its input.
        std::string shown;
        for (auto a : c.args)
            shown += std::string(a) + " ";
        EXPECT_EQ(line.limit, c.limit) << shown;
        EXPECT_EQ(line.lower, c.lower) << shown;
        EXPECT_EQ(line.configPath, c.config) << shown;
        EXPECT_EQ(line.appPath, c.app) << shown;
    }
}

// The cases imply this precedence: firmwareTest over selfTest over version over probe, regardless
// of flag order. --json and service options alone still give the service. Because "--config
// --probe" consumes --probe as a path, the dispatch sees no probe.
TEST(CommandLine, TheFirstToolInDispatchOrderWins) {
    struct Case {
        std::vector<std::string_view> args;
        Tool tool;
    } cases[] = {
        {{}, Tool::service},
        {{"--json"}, Tool::service},
        {{"--app", "/A.app", "--limit", "70"}, Tool::service},
        {{"--probe", "--json"}, Tool::probe},
        {{"--probe", "--version"}, Tool::version},
        {{"--version", "--selftest"}, Tool::selfTest},
        {{"--probe", "--fwtest"}, Tool::firmwareTest},
        {{"--selftest", "--fwtest", "--version", "--probe"}, Tool::firmwareTest},
        {{"--config", "--probe"}, Tool::service}, // consumed as the path
    };
    for (const auto& c : cases)
        EXPECT_EQ(chosenTool(parse(c.args)), c.tool) << c.args.size();
}

// The band is 15 and 20 points below the charge, each floored at 20. So 90 gives 75/70, 38 gives
// 23/20 and 30 gives 20/20. The int extremes must not overflow: INT_MIN behaves like 0 (20/20),
// and INT_MAX behaves like 100 (85/80).
TEST(FirmwareTest, ArmsTheBandBelowThePresentChargeButNotUnderTwenty) {
    struct Case {
        int pct;
        int upper;
        int lower;
    } cases[] = {{30, 20, 20},        {90, 75, 70}, {100, 85, 80},
                 {38, 23, 20},        {0, 20, 20},  {-2147483647 - 1, 20, 20},
                 {2147483647, 85, 80}};
    for (const auto& c : cases)
        EXPECT_EQ(firmwareTestBand(c.pct), (FirmwareBand{c.upper, c.lower})) << c.pct;
}

} // namespace
