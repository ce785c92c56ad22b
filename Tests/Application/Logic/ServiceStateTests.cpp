/*
 * Checks the pure functions that turn service facts into what the application shows and does: the
 * ordered rules of serviceState, dotted-version comparison and plainness, uptime wording, the held
 * limit, and the once-per-run choice of an automatic repair. Each table case starts from running()
 * and changes only the fields it is about, so a failure points at one rule. Cases that set two
 * conflicting facts at once pin which rule is checked first.
 */
#include "Logic/Service/ServiceState.hpp"
#include "Logic/Service/Version.hpp"

#include <gtest/gtest.h>

using app::ServiceState;

namespace {

// In running() this path is both daemonPath and ownDaemonPath; the cases that set daemonPath to
// other make the two differ, which is what an "other copy" means here.
const std::string own = "/Applications/Tovrin.app/Contents/MacOS/tovrin-daemon";
const std::string other = "/Users/me/Downloads/Tovrin.app/Contents/MacOS/tovrin-daemon";

// The baseline every case edits; the first case proves that, unchanged, it reads as running and
// asks for no repair.
app::ServiceFacts running() {
    app::ServiceFacts f;
    f.installed = true;
    f.daemonPath = own;
    f.ownDaemonPath = own;
    f.bundleMacPath = "/Applications/Tovrin.app";
    f.daemonVersion = "1.2";
    f.appVersion = "1.2";
    f.state = "hold";
    return f;
}

} // namespace

// The paired cases fix the precedence: approval beats not installed, not installed beats a stale
// state, and migration and another copy both beat an old version. A version mismatch in either
// direction reads as outdated, even over stale, but only when both versions are plain; a suffix,
// an empty part or an application version of "?" keeps the state running.
TEST(ServiceState, TheFirstRuleThatHoldsWins) {
    struct Case {
        std::function<void(app::ServiceFacts&)> change;
        ServiceState expected;
        const char* what;
    };
    // Each lambda joins two assignments with the comma operator, so one expression sets both
    // facts.
    const Case cases[] = {
        {[](auto&) {}, ServiceState::running, "all well"},
        {[](auto& f) { f.needsApproval = true, f.installed = false; }, ServiceState::awaitingApproval,
         "approval before installation"},
        {[](auto& f) { f.installed = false, f.state = "stale"; }, ServiceState::notInstalled,
         "not installed"},
        {[](auto& f) { f.needsMigration = true, f.daemonVersion = "0.1"; }, ServiceState::needsMigration,
         "migration before the version"},
        {[](auto& f) { f.daemonPath = other, f.daemonVersion = "0.1"; }, ServiceState::otherCopy,
         "another copy before the version"},
        {[](auto& f) { f.daemonPath = other, f.bundleMacPath = "/Users/me/Desktop/Tovrin.app"; },
         ServiceState::otherCopyOutside, "this copy outside Applications"},
        {[](auto& f) { f.daemonPath = ""; }, ServiceState::running, "an empty path is no other copy"},
        {[](auto& f) { f.daemonPath = std::nullopt; }, ServiceState::running, "no path"},
        {[](auto& f) { f.daemonVersion = "1.3", f.state = "stale"; }, ServiceState::outdated,
         "outdated before stale"},
        {[](auto& f) { f.daemonVersion = "1.1"; }, ServiceState::outdated, "a newer app"},
        {[](auto& f) { f.daemonVersion = "1.2.0"; }, ServiceState::running, "1.2 is 1.2.0"},
        {[](auto& f) { f.daemonVersion = "1.2-beta"; }, ServiceState::running, "a suffix never outdates"},
        {[](auto& f) { f.daemonVersion = "1..2"; }, ServiceState::running, "an empty part never outdates"},
        {[](auto& f) { f.appVersion = "?"; }, ServiceState::running, "no application version"},
        {[](auto& f) { f.state = "stale"; }, ServiceState::stale, "stale"},
        {[](auto& f) { f.state = "unknown"; }, ServiceState::unknown, "unknown"},
    };
    for (const auto& c : cases) {
        // A fresh copy per case, so no change leaks into the next case.
        auto f = running();
        c.change(f);
        EXPECT_EQ(app::serviceState(f), c.expected) << c.what;
    }
}

// compare gives -1, 0 or 1 by whole numeric parts, missing parts counting as zero: "1.10" beats
// "1.9" because 10 > 9, not by text, "1.02" equals "1.2", and a part that is not a number, like
// "x", counts as 0. Parts too long for a 64-bit integer still compare, so the 23-digit case is
// decided by its larger first part.
TEST(ServiceState, VersionsCompareByNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"1.2", "1.2.0", 0},
        {"0.9.9", "1.0", -1},
        {"1.0.1", "1.0", 1},
        {"1.10", "1.9", 1},
        {"2", "1.99", 1},
        {"1.x", "1.0", 0},
        {"", "0", 0},
        {"1.02", "1.2", 0},
        {"99999999999999999999999.1", "99999999999999999999998.9", 1},
    };
    // Every case is also checked reversed, which requires compare to be antisymmetric.
    for (const auto& c : cases) {
        EXPECT_EQ(app::version::compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(app::version::compare(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
    // isPlain accepts only non-empty dot-separated runs of digits; an empty string, an empty part,
    // a suffix, a trailing space or any other byte in a part makes it fail.
    for (const char* plain : {"1", "1.2", "0.9.9", "10.0.01"})
        EXPECT_TRUE(app::version::isPlain(plain)) << plain;
    for (const char* odd : {"", "?", "1.", ".1", "1..2", "1.2-beta", "1.2 ", "\xd9\xa1.2"})
        EXPECT_FALSE(app::version::isPlain(odd)) << odd;
}

// Elapsed time is now minus startedAt, rounded down to its unit: 59 s gives "0 min", 3599 s "59
// min", 86399 s "23 h", 90000 s "1 d". No start, an elapsed time of zero or less, or an absurd one
// from a start of -1e300 gives no text at all.
TEST(ServiceState, UptimeWords) {
    const double start = 1'800'000'000;
    struct Case {
        std::optional<double> startedAt;
        double elapsed;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {start, 59, "0 min"},       {start, 3599, "59 min"},
        {start, 3600, "1 h"},       {start, 86399, "23 h"},
        {start, 90000, "1 d"},      {start, 0, std::nullopt},
        {start, -10, std::nullopt}, {std::nullopt, 10, std::nullopt},
        {-1e300, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::uptimeText(c.startedAt, start + c.elapsed), c.expected) << c.elapsed;
}

// The limit is raised to the floor when the floor is higher; with no floor the limit stands.
TEST(ServiceState, HeldLimitIsTheHigherOfTheLimitAndMacOSsFloor) {
    EXPECT_EQ(app::heldLimit(80, 85), 85);
    EXPECT_EQ(app::heldLimit(80, std::nullopt), 80);
    EXPECT_EQ(app::heldLimit(90, 85), 90);
}

// A repoint is offered when the service runs from another copy while this copy is in Applications,
// and a restart when the service is outdated; each flag passed as already tried turns its repair
// into none. Once a repoint was tried, another copy's old version does not fall through to a
// restart, and a copy outside Applications or a needed migration gets no automatic repair.
TEST(ServiceState, OneAutomaticRepairEachPerRun) {
    using app::AutoRepair;
    struct Case {
        std::function<void(app::ServiceFacts&)> change;
        bool triedRepoint, triedRestart;
        AutoRepair expected;
        const char* what;
    };
    const Case cases[] = {
        {[](auto&) {}, false, false, AutoRepair::none, "all well"},
        {[](auto& f) { f.daemonPath = other; }, false, false, AutoRepair::repoint,
         "taken over from Applications"},
        {[](auto& f) { f.daemonPath = other; }, true, false, AutoRepair::none, "taken over once"},
        {[](auto& f) { f.daemonPath = other, f.daemonVersion = "0.1"; }, true, false, AutoRepair::none,
         "another copy's old service is not restarted"},
        {[](auto& f) { f.daemonPath = other, f.bundleMacPath = "/Users/me/Desktop/Tovrin.app"; }, false,
         false, AutoRepair::none, "outside Applications the user decides"},
        {[](auto& f) { f.daemonVersion = "1.3"; }, false, false, AutoRepair::restart, "outdated"},
        {[](auto& f) { f.daemonVersion = "1.3"; }, false, true, AutoRepair::none, "restarted once"},
        {[](auto& f) { f.daemonVersion = "1.3", f.needsMigration = true; }, false, false, AutoRepair::none,
         "a hand-installed one is replaced, not restarted"},
    };
    for (const auto& c : cases) {
        auto f = running();
        c.change(f);
        EXPECT_EQ(app::autoRepair(f, c.triedRepoint, c.triedRestart), c.expected) << c.what;
    }
}
