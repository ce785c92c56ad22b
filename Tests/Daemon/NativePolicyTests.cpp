/*
 * Table-driven checks of the native limit policy's pure functions. target() turns the charge,
 * limit, adapter, heat, calibration and refusal inputs into the limit to write, along with its
 * hold, heat and floor points. publishedState() infers from the battery current which ChargeState
 * macOS is in. attemptStart() and verify() measure how long a written target has been waited on
 * and decide what to log or resend, with the Verifying fixture carrying verify's Attempt from one
 * call to the next. The last test covers the helpers that word limits and dates, hand a stored
 * value back, read the user's limit and decide on priming.
 */
#include "Daemon/Native/NativePolicy.hpp"

#include <gtest/gtest.h>

using namespace native;
using namespace std::chrono_literals;
using enum ChargeState;

void PrintTo(ChargeState state, std::ostream* out); // with the policy's tests

namespace native {
// Prints an unset optional as "-", so a failed row shows which points were present, for example
// "target 87 holdAt 87 hotAt - floor -".
void PrintTo(const Target& t, std::ostream* out) {
    auto text = [](std::optional<int> v) { return v ? std::to_string(*v) : std::string("-"); };
    *out << "target " << t.target << " holdAt " << text(t.holdAt) << " hotAt " << text(t.hotAt) << " floor "
         << text(t.floor);
}
} // namespace native

namespace {

// Short alias so the tables can leave an optional empty.
constexpr auto none = std::nullopt;

// Hold rule from the rows: plugged in at 87 over a limit of 80, the charge itself becomes target
// and holdAt, and a stored holdAt of 87 stays while the charge falls to 85, until it reaches the
// limit of 80. Unplugging or a forced discharge drops it. Calibration replaces the limit with its
// own target, and a drain or heat target of 0 is raised to 1, so a limit is always written in
// these rows.
TEST(NativeTarget, HoldPointHeatRefusalsAndTheFloor) {
    struct Row {
        const char* name;
        TargetInputs in;
        Target out;
    };
    // Heat with the adapter in freezes the target at the first hot charge and keeps that in hotAt,
    // but never above what the limit alone gives: at 85 % with a discharge the target stays 80
    // while hotAt records 85. After a refusal of 70, any configured limit at or below 70 is
    // replaced by 80, which is also published as floor, while 75 is tried. With offStepRefused,
    // targets are rounded down to the client's steps (83 to 80, a hold point of 87 to 85), but 100
    // is left alone.
    const Row rows[] = {
        {"plugged in above the limit: held where it is",
         {.pct = 87, .upper = 80, .adapter = true},
         {.target = 87, .holdAt = 87}},
        {"the hold point does not follow the charge down",
         {.pct = 85, .upper = 80, .adapter = true, .holdAt = 87},
         {.target = 87, .holdAt = 87}},
        {"down to the limit: the hold point is dropped",
         {.pct = 80, .upper = 80, .adapter = true, .holdAt = 87},
         {.target = 80}},
        {"unplugged above the limit",
         {.pct = 85, .upper = 80, .adapter = false, .holdAt = 87},
         {.target = 80}},
        {"forced discharge runs it down instead",
         {.pct = 90, .upper = 80, .adapter = true, .discharge = true},
         {.target = 80}},
        {"below the limit", {.pct = 30, .upper = 80, .adapter = true}, {.target = 80}},
        {"top-up: macOS's limit off",
         {.pct = 90, .upper = 100, .topUp = true, .adapter = true},
         {.target = 100}},
        {"calibration fills",
         {.pct = 90, .upper = 80, .adapter = true, .cal = CalDrive{true, 100}},
         {.target = 100}},
        {"calibration drains to its target",
         {.pct = 90, .upper = 80, .adapter = true, .cal = CalDrive{false, 15}},
         {.target = 15}},
        {"a drain target of 0 is still a limit",
         {.pct = 9, .adapter = true, .cal = CalDrive{false, 0}},
         {.target = 1}},
        {"heat at 62 %: frozen where it is",
         {.pct = 62, .upper = 80, .adapter = true, .hot = true},
         {.target = 62, .hotAt = 62}},
        {"heat keeps the level it froze",
         {.pct = 64, .upper = 80, .adapter = true, .hot = true, .hotAt = 62},
         {.target = 62, .hotAt = 62}},
        {"heat never raises the target",
         {.pct = 85, .upper = 80, .adapter = true, .discharge = true, .hot = true},
         {.target = 80, .hotAt = 85}},
        {"heat unplugged does not freeze",
         {.pct = 62, .upper = 80, .adapter = false, .hot = true, .hotAt = 62},
         {.target = 80}},
        {"heat at an empty gauge still sets a limit",
         {.pct = 0, .upper = 80, .adapter = true, .hot = true},
         {.target = 1, .hotAt = 1}},
        {"70 refused: 80 held, and published as the floor",
         {.pct = 50, .upper = 70, .limit = 70, .adapter = true, .refused = 70},
         {.target = 80, .floor = 80}},
        {"a lower limit after 70 was refused",
         {.pct = 50, .upper = 60, .limit = 60, .adapter = true, .refused = 70},
         {.target = 80, .floor = 80}},
        {"a limit above the refused one is tried",
         {.pct = 50, .upper = 75, .limit = 75, .adapter = true, .refused = 70},
         {.target = 75}},
        {"the floor follows the configured limit, not the band",
         {.pct = 10, .upper = 20, .limit = 10, .adapter = true, .refused = 20},
         {.target = 80, .floor = 80}},
        {"off the client's steps refused: rounded down",
         {.pct = 50, .upper = 83, .limit = 83, .adapter = true, .offStepRefused = true},
         {.target = 80}},
        {"a hold point rounded down too",
         {.pct = 87, .upper = 80, .adapter = true, .offStepRefused = true},
         {.target = 85, .holdAt = 87}},
        {"100 is never rounded",
         {.pct = 50, .upper = 100, .topUp = true, .adapter = true, .offStepRefused = true},
         {.target = 100}},
    };
    // EXPECT rather than ASSERT, so every row runs and a failure is labelled with its row's name.
    for (const auto& r : rows)
        EXPECT_EQ(target(r.in), r.out) << r.name;
}

// Rows are named against a target of 80 whenever target is left unset. A still battery (0 mA)
// within 5 points of it keeps a hold, and more than 5 below it is allow. 200 mA turns a hold into
// allow, while 100 mA keeps an allow going but does not start one. A draw of 300 mA above the
// target is discharge, but 100 mA is not. Unplugged, or a target of 100, gives allow in every row.
// With no current at all, the charge alone decides: 74 gives allow, 90 gives hold.
TEST(NativePublishedState, FromWhatTheCurrentShowsMacOSDoing) {
    struct Row {
        const char* name;
        StateInputs in;
        ChargeState state;
    };
    const Row rows[] = {
        {"plugged at 20 %, charging not yet begun", {.currentMA = 0, .adapter = true, .pct = 20}, allow},
        {"30 % under a target of 80", {.currentMA = 20, .adapter = true, .pct = 30}, allow},
        {"more than 5 below the target, still", {.currentMA = 0, .adapter = true, .pct = 74}, allow},
        {"within 5 of the target, still",
         {.currentMA = 0, .adapter = true, .pct = 75, .current = hold},
         hold},
        {"at the target", {.currentMA = 10, .adapter = true, .pct = 80}, hold},
        {"within 5, charging", {.currentMA = 200, .adapter = true, .pct = 78, .current = hold}, allow},
        {"holding at 80 % with 200 mA",
         {.currentMA = 200, .adapter = true, .pct = 80, .current = hold},
         allow},
        {"a trickle keeps charging", {.currentMA = 100, .adapter = true, .pct = 79, .current = allow}, allow},
        {"a trickle does not start it",
         {.currentMA = 100, .adapter = true, .pct = 79, .current = hold},
         hold},
        {"above the target, running down", {.currentMA = -300, .adapter = true, .pct = 90}, discharge},
        {"-100 mA is not yet a discharge", {.currentMA = -100, .adapter = true, .pct = 90}, hold},
        {"below the target, negative: a weak charger",
         {.currentMA = -1000, .adapter = true, .pct = 70},
         allow},
        {"at the target, negative", {.currentMA = -1000, .adapter = true, .pct = 80}, hold},
        {"unplugged", {.currentMA = -1500, .adapter = false, .pct = 90}, allow},
        {"no limit", {.currentMA = -1500, .adapter = true, .target = 100, .pct = 90}, allow},
        {"no current, unplugged", {.adapter = false, .pct = 80}, allow},
        {"no current, no limit", {.adapter = true, .target = 100, .pct = 99}, allow},
        {"no current, far below", {.adapter = true, .pct = 74}, allow},
        {"no current, near the target", {.adapter = true, .pct = 90}, hold},
        {"hot: frozen at the level reached",
         {.currentMA = 0, .adapter = true, .target = 62, .pct = 62},
         hold},
    };
    for (const auto& r : rows)
        EXPECT_EQ(publishedState(r.in), r.state) << r.name;
}

// The service's clock, in ticks of the heartbeat, with the attempt's start
// moved as the tick moves it.
struct Plugging {
    // Starts far past WallTime's epoch. Only differences from this instant matter to the refusal
    // count.
    WallTime now{std::chrono::hours(24 * 365 * 56)};
    WallTime attemptAt = now; // written now
    // Steps 12 s at a time until at least length has passed, and each step lets attemptStart move
    // attemptAt. Every length used here is a multiple of 12 s, so a run ends exactly on time.
    void run(bool adapter, std::chrono::seconds length) {
        for (auto end = now + length; now < end;) {
            now += 12s;
            attemptAt = attemptStart(adapter, attemptAt, now);
        }
    }
    // The count is refused once 600 s separate now from attemptAt: 9 min plugged in is 540 s, and
    // one more minute reaches 600 s.
    bool refused() const { return now - attemptAt >= 600s; }
};

// Time off the adapter does not count. After it, the count starts over rather than resuming: 9
// min, then 2 min unplugged, then 9 min ends short of 600 s instead of at 1080 s.
TEST(NativeRefusalClock, OnlyPluggedInTimeCounts) {
    Plugging unpluggedAWhile;
    unpluggedAWhile.run(false, 30min);
    unpluggedAWhile.run(true, 1min);
    EXPECT_FALSE(unpluggedAWhile.refused());

    Plugging plugged;
    plugged.run(true, 9min);
    EXPECT_FALSE(plugged.refused());
    plugged.run(true, 1min);
    EXPECT_TRUE(plugged.refused());

    Plugging interrupted; // a short time off the adapter starts the count again
    interrupted.run(true, 9min);
    interrupted.run(false, 2min);
    interrupted.run(true, 9min);
    EXPECT_FALSE(interrupted.refused());
}

// Keeps one Attempt across successive verify calls and counts how often verify consults the
// callback. override is the instant the callback returns, if any.
struct Verifying : ::testing::Test {
    WallTime start{1769871600s}; // 2026-01-31 15:00 UTC: the target is written

    Attempt attempt{.attemptAt = start, .nudgedAt = start};
    std::optional<WallTime> override;
    int overrideAsked = 0;

    // Runs verify at start + after with the target written and the value read back (held). It then
    // stores the returned Attempt, so each call continues from the previous one and the order of
    // calls in a test matters.
    Verdict at(std::chrono::seconds after, int target, int held) {
        auto v = verify(attempt, target, held, start + after, [this] {
            ++overrideAsked;
            return override;
        });
        attempt = v.attempt;
        return v;
    }
};

// A matching read is logged once and records verified and heldTarget, and the next matching read
// returns no line. A target of 100 read as 0 counts as macOS holding no limit, and read as 80 ten
// minutes later it is reported as having no effect. The override callback is not consulted in any
// of these cases.
TEST_F(Verifying, HeldIsLoggedOnceAndRemembered) {
    auto v = at(20s, 80, 80);
    EXPECT_EQ(v.line, "limit verified: macOS holds 80% (bfG0)");
    EXPECT_EQ(attempt.verified, true);
    EXPECT_EQ(attempt.heldTarget, 80);
    EXPECT_EQ(at(32s, 80, 80).line, std::nullopt);

    Attempt off{};
    EXPECT_EQ(verify(off, 100, 0, start, [] { return std::nullopt; }).line,
              "limit verified: macOS holds no limit (bfG0)");
    EXPECT_EQ(verify(off, 100, 80, start + 10min, [] { return std::nullopt; }).line,
              "\u26A0\uFE0F the limit has no effect: macOS doesn't hold 100% (bfG0 reads 80)");
    EXPECT_EQ(overrideAsked, 0);
}

// With 80 read while 70 is wanted, the first nudge comes at 96 s, more than 90 s after the write
// (84 s is not enough). The next comes at 192 s, 96 s after that nudge, since 180 s is only 84 s
// after it. Up to 588 s nothing is logged and no refusal is recorded.
TEST_F(Verifying, ANewTargetIsResentEvery90sUntilRefusedAt600s) {
    struct Step {
        std::chrono::seconds at;
        Resend resend;
    } steps[] = {{12s, Resend::none},  {84s, Resend::none},   {96s, Resend::nudge},
                 {180s, Resend::none}, {192s, Resend::nudge}, {588s, Resend::nudge}};
    for (const auto& s : steps) {
        auto v = at(s.at, 70, 80);
        EXPECT_EQ(v.resend, s.resend) << s.at.count();
        EXPECT_EQ(v.line, std::nullopt) << s.at.count();
    }
    EXPECT_EQ(attempt.refused, none);
    EXPECT_EQ(overrideAsked, 0); // it never held, so no override is looked for
}

// At 600 s the target is judged against a read of 80. A target below 80 is recorded as refused
// (70), or an earlier refusal is kept (60 after 70). A target off the client's steps sets
// offStepRefused, and the line names the rounded-down value. 85, which is on a step, is marked
// verified false as having no effect. In each case the line is logged once and nothing is resent.
TEST_F(Verifying, WhatMacOSRefusesIsLearned) {
    struct Row {
        int target;
        std::optional<int> refusedBefore;
        std::optional<int> refused;
        bool offStep;
        std::optional<bool> verified;
        const char* line;
    } rows[] = {
        {70, none, 70, false, none,
         "\u26A0\uFE0F macOS won't hold 70% on this Mac (bfG0 reads 80) \u2014 holding 80% instead"},
        {60, 70, 70, false, none,
         "\u26A0\uFE0F macOS won't hold 60% on this Mac (bfG0 reads 80) \u2014 holding 80% instead"},
        {83, none, none, true, none,
         "\u26A0\uFE0F macOS won't hold 83% on this Mac (bfG0 reads 80) \u2014 holding 80% instead"},
        {87, none, none, true, none,
         "\u26A0\uFE0F macOS won't hold 87% on this Mac (bfG0 reads 80) \u2014 holding 85% instead"},
        {85, none, none, false, false,
         "\u26A0\uFE0F the limit has no effect: macOS doesn't hold 85% (bfG0 reads 80)"},
    };
    for (const auto& r : rows) {
        // A fresh attempt for each row, seeded with any earlier refusal, so the rows do not affect
        // one another.
        attempt = {.attemptAt = start, .nudgedAt = start, .refused = r.refusedBefore};
        auto v = at(600s, r.target, 80);
        EXPECT_EQ(v.line, r.line) << r.target;
        EXPECT_EQ(attempt.refused, r.refused) << r.target;
        EXPECT_EQ(attempt.offStepRefused, r.offStep) << r.target;
        EXPECT_EQ(attempt.verified, r.verified) << r.target;
        EXPECT_EQ(v.resend, Resend::none) << r.target;
    }
    // A step of the client that macOS ignores is reported once.
    EXPECT_EQ(at(612s, 85, 80).line, std::nullopt);
}

// After verification, a differing read first settles (25 s). At 50 s the target is rewritten once,
// with Resend::again, and attemptAt moves to 50 s. Later mismatches stay silent until 650 s, 600 s
// after the rewrite, when the drift is logged once as macOS's own limit and verified becomes
// unknown. A matching read afterwards verifies again and clears both flags.
TEST_F(Verifying, ADriftIsWrittenAgainOnceThenWatched) {
    at(20s, 80, 80);
    auto v = at(25s, 80, 90); // settling
    EXPECT_EQ(v.line, std::nullopt);
    EXPECT_EQ(v.resend, Resend::none);
    EXPECT_EQ(attempt.verified, true);

    v = at(50s, 80, 90);
    EXPECT_EQ(v.line, "macOS limit changed outside Tovrin (bfG0 reads 90) \u2014 setting 80% again");
    EXPECT_EQ(v.resend, Resend::again);
    EXPECT_EQ(attempt.attemptAt, start + 50s);

    for (auto when : {62s, 400s, 640s}) {
        v = at(when, 80, 90);
        EXPECT_EQ(v.line, std::nullopt) << when.count();
        EXPECT_EQ(v.resend, Resend::none) << when.count();
    }
    v = at(650s, 80, 90);
    EXPECT_EQ(v.line, "macOS keeps its own limit for now (bfG0 reads 90) \u2014 watching, no alarm");
    EXPECT_EQ(attempt.verified, std::nullopt);
    EXPECT_EQ(at(700s, 80, 90).line, std::nullopt);

    v = at(712s, 80, 80); // macOS came back to it
    EXPECT_EQ(v.line, "limit verified: macOS holds 80% (bfG0)");
    EXPECT_FALSE(attempt.driftRewritten);
    EXPECT_FALSE(attempt.overrideLogged);
}

// When the read drops to 0 after verification and the callback returns an instant 3 h ahead,
// verify logs the wait with that instant in dateText's form and makes verified unknown. Nothing is
// resent before that instant, and the first check after it asks for Resend::again.
TEST_F(Verifying, TheBatteryMenusChargeToFullIsWaitedOut) {
    at(20s, 80, 80);
    override = start + 3h;
    auto v = at(100s, 80, 0);
    EXPECT_EQ(v.line, "macOS charges to full until 2026-01-31 18:00:00 +0000 (asked in the Battery menu) "
                      "\u2014 Tovrin waits");
    EXPECT_EQ(attempt.verified, std::nullopt);
    for (auto when : {112s, 1200s, 3h - 1s}) {
        v = at(when, 80, 0);
        EXPECT_EQ(v.line, std::nullopt);
        EXPECT_EQ(v.resend, Resend::none);
    }
    v = at(3h + 12s, 80, 0); // the date has passed: macOS let go of 80 for real
    EXPECT_EQ(v.resend, Resend::again);
}

TEST(NativeWords, LimitsDatesAndWhatGoesBack) {
    // limitText shows a limit of 100 as "off" and any other limit as a percentage.
    EXPECT_EQ(limitText(100), "off");
    EXPECT_EQ(limitText(85), "85%");
    EXPECT_EQ(dateText(WallTime{1769882400s}), "2026-01-31 18:00:00 +0000");

    // handBackValue keeps 100, 85 and 80, and maps every other row (75, 83, out-of-range and
    // negative values) to 100.
    struct HandBack {
        int64_t before;
        int value;
    } handBacks[] = {{100, 100}, {85, 85}, {80, 80}, {75, 100}, {83, 100}, {105, 100}, {0, 100}, {-5, 100}};
    for (const auto& h : handBacks)
        EXPECT_EQ(handBackValue(h.before), h.value) << h.before;

    // userLimit gives 100 when the enabled flag is 0, the limit when the flag is 1 and the limit
    // is positive, and nothing for a limit of 0 or -1 or a flag of -1.
    struct User {
        int enabled, limit;
        std::optional<int> value;
    } users[] = {{0, -1, 100}, {1, 85, 85}, {1, 70, 70}, {1, 0, none}, {1, -1, none}, {-1, -1, none}};
    for (const auto& u : users)
        EXPECT_EQ(userLimit(u.enabled, u.limit), u.value) << u.enabled << " " << u.limit;

    // shouldPrime is true only for a target of 70 with a mirror of 0 or 85. A mirror of 80 or 62,
    // an unknown mirror, or a target of 85 or 80 gives false.
    struct Prime {
        int target;
        std::optional<uint8_t> mirror;
        bool prime;
    } primes[] = {{70, 0, true},     {70, 85, true}, {70, 80, false}, {70, 62, false},
                  {70, none, false}, {85, 0, false}, {80, 0, false}};
    for (const auto& p : primes)
        EXPECT_EQ(shouldPrime(p.target, p.mirror), p.prime) << p.target;
}

} // namespace
