/*
 * Tests SystemLock's parser for a pretended macOS major and its Rule. The Rule is built from three
 * injected callbacks: an environment lookup, the system major and a native-limit probe, each
 * counted by Fixture. From these it picks the major (a parsed pretend value, else the system's),
 * whether keys close, whether the native limit is used and whether the lock is active. The tests
 * also check that each input is read at most once and that the probe is skipped when it cannot
 * matter.
 */
#include "Shared/Battery/SystemLock.hpp"

#include <gtest/gtest.h>
#include <map>

namespace {

TEST(SystemLock, PretendedMajorIsSignAndDigitsOnly) {
    struct Case {
        std::optional<std::string_view> value;
        std::optional<long long> major;
    } cases[] = {
        {"27", 27},
        {"+27", 27},
        {"-3", -3},
        {"0026", 26},
        {"27.0", std::nullopt},
        {" 27", std::nullopt},
        {"27 ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"x27", std::nullopt},
        {"+-3", std::nullopt},
        {"9223372036854775807", 9223372036854775807LL},
        {"-9223372036854775808", std::numeric_limits<long long>::min()},
        {"9223372036854775808", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    // Only an optional sign followed by digits parses, leading zeros included. The full long long
    // range is accepted, and one past the maximum is refused.
    for (const auto& c : cases)
        EXPECT_EQ(SystemLock::parsePretendedMajor(c.value), c.major) << (c.value ? *c.value : "(absent)");
}

// A rule whose inputs are counted, to see what it reads and when.
struct Fixture {
    // Answers the rule's environment lookups; an absent name yields nullopt.
    std::map<std::string, std::string> env;
    int systemMajor = 15;
    bool native = true;
    int majorReads = 0;
    int nativeProbes = 0;

    // The lambdas capture this, so the Fixture must outlive the rule. Each one bumps its counter
    // before returning its value through the comma operator.
    SystemLock::Rule rule() {
        return SystemLock::Rule({
            [this](const char* name) -> std::optional<std::string> {
                auto it = env.find(name);
                return it == env.end() ? std::nullopt : std::optional(it->second);
            },
            [this] { return ++majorReads, systemMajor; },
            [this] { return ++nativeProbes, native; },
        });
    }
};

TEST(SystemLock, PretendedVersionOverridesTheSystem) {
    struct Case {
        std::optional<std::string> pretend;
        long long major;
        bool closes;
    } cases[] = {
        {"27", 27, true}, {"+27", 27, true}, {"-3", -3, false}, {"27.0", 15, false},
        {" 27", 15, false}, {"+", 15, false}, {"", 15, false}, {std::nullopt, 15, false},
    };
    // A pretend value that parses replaces the system's 15. At 27 the keys close; at 15 and -3
    // they do not. A value that fails to parse falls back to 15.
    for (const auto& c : cases) {
        Fixture f;
        if (c.pretend) f.env["TOVRIN_PRETEND_MACOS"] = *c.pretend;
        auto rule = f.rule();
        EXPECT_EQ(rule.macOSMajor(), c.major) << c.pretend.value_or("(absent)");
        EXPECT_EQ(rule.closesKeys(), c.closes) << c.pretend.value_or("(absent)");
    }
}

// At major 26 the keys stay open, so the rule never asks whether a native limit exists.
TEST(SystemLock, OpenKeysNeverProbeTheNativeLimit) {
    Fixture f;
    f.systemMajor = 26;
    auto rule = f.rule();
    EXPECT_FALSE(rule.usesNative());
    EXPECT_FALSE(rule.active());
    EXPECT_EQ(f.nativeProbes, 0);
}

TEST(SystemLock, ClosedKeysChooseNativeOrLocked) {
    struct Case {
        bool native;
        std::optional<std::string> hide;
        bool usesNative, active;
        int probes;
    } cases[] = {
        {true, std::nullopt, true, false, 1},
        {false, std::nullopt, false, true, 1},
        {true, "1", false, true, 0},
        {true, "01", true, false, 1},
        {true, "true", true, false, 1},
        {true, "", true, false, 1},
    };
    // At 27 the keys close, and the rule uses the native limit if one exists, or else is active.
    // TOVRIN_PRETEND_NO_NATIVE hides the native limit only when it is exactly "1", and then the
    // probe is skipped. Asking both usesNative and active reads the major and the probe once.
    for (const auto& c : cases) {
        Fixture f;
        f.systemMajor = 27;
        f.native = c.native;
        if (c.hide) f.env["TOVRIN_PRETEND_NO_NATIVE"] = *c.hide;
        auto rule = f.rule();
        EXPECT_EQ(rule.usesNative(), c.usesNative) << c.hide.value_or("(absent)");
        EXPECT_EQ(rule.active(), c.active) << c.hide.value_or("(absent)");
        EXPECT_EQ(f.nativeProbes, c.probes) << "each value is worked out once";
        EXPECT_EQ(f.majorReads, 1);
    }
}

TEST(SystemLock, ProcessValuesWithoutASimulatedMac) {
    // The test root has no simulated Mac: the system tells no version and no
    // native limit exists.
    EXPECT_FALSE(SystemLock::nativeAvailable());
    // With no native limit, the lock is active exactly when the keys close.
    EXPECT_EQ(SystemLock::active(), SystemLock::closesKeys());
}

} // namespace
