// The onboarding's steps as tables: each row a state, what the service
// registration says, the window's mode, and where the step goes.
#include "Logic/Onboarding/StepMachine.hpp"

#include <gtest/gtest.h>

using namespace app::onboarding;
using app::probe::Unsupported;

namespace {

// Five window modes built by position from three flags. start() sends normal and review to
// checking, the second flag alone to awaitingApproval, and the third flag, with or without the
// second, to service.
const Mode normal{};
const Mode review{true, false, false};
const Mode approvalOnly{false, true, false};
const Mode migrationOnly{false, false, true};
const Mode bothPrompts{false, true, true};

// Facts are built by position. ready and absent differ only in the first flag, and both leave
// needsMigration false and serviceError empty. usesNative true steers forward moves to tuning
// instead of handOver, as the tables below show.
Facts ready(bool usesNative = false) {
    return {true, false, std::nullopt, usesNative};
}
Facts absent(bool usesNative = false) {
    return {false, false, std::nullopt, usesNative};
}
// A hand-installed service is still there.
Facts toReplace(std::optional<QString> error = std::nullopt) {
    // Starts from ready, so the old service counts as present while needsMigration marks it for
    // replacement. The optional error lets a cancelled replacement be tested.
    Facts facts = ready();
    facts.needsMigration = true;
    facts.serviceError = std::move(error);
    return facts;
}
// An absent service carrying an error, which both installed and migrated turn into installFailed.
Facts failing(const char* error) {
    Facts facts = absent();
    facts.serviceError = QString(error);
    return facts;
}

// Each fixture state starts with capabilityDischarge set, so a return to welcome can be checked
// for keeping it. installedOnEntry stays false unless it is passed in.
State at(Stage stage, bool installedOnEntry = false) {
    State state;
    state.step = Step::at(stage);
    state.capabilityDischarge = true; // what the probe found: welcome shows it again
    state.installedOnEntry = installedOnEntry;
    return state;
}

// The names follow the Stage enumerators in order and are indexed by their integer value. A new
// Stage has to be added here at the same place, or failure messages name the wrong step.
std::string name(Stage stage) {
    const char* names[] = {"checking", "welcome", "service", "awaitingApproval", "installFailed",
                           "handOver", "tuning",  "done",    "unsupported",      "probeFailed"};
    return names[static_cast<int>(stage)];
}

} // namespace

// start() depends only on the mode, so no facts are passed in.
TEST(OnboardingSteps, TheModeChoosesTheFirstStep) {
    EXPECT_EQ(start(normal).step.stage, Stage::checking);
    EXPECT_EQ(start(review).step.stage, Stage::checking);
    EXPECT_EQ(start(approvalOnly).step.stage, Stage::awaitingApproval);
    EXPECT_EQ(start(migrationOnly).step.stage, Stage::service);
    EXPECT_EQ(start(bothPrompts).step.stage, Stage::service);
}

TEST(OnboardingSteps, TheCheckSetsTheStepOnceFromTheProbe) {
    // A discharge value with led true gives welcome(true, true) and sets both capability flags. No
    // discharge with led false gives welcome(false, false).
    const auto welcome =
        checked(at(Stage::checking), app::probe::Supported{"band", std::string("cut"), true});
    EXPECT_EQ(welcome.step, Step::welcome(true, true));
    EXPECT_TRUE(welcome.capabilityDischarge);
    EXPECT_TRUE(welcome.capabilityLed);
    EXPECT_EQ(checked(at(Stage::checking), app::probe::Supported{"band", std::nullopt, false}).step,
              Step::welcome(false, false));
    EXPECT_EQ(checked(at(Stage::checking), Unsupported::systemLocked).step,
              Step::unsupportedFor(Unsupported::systemLocked));
    EXPECT_EQ(checked(at(Stage::checking), app::probe::Failed{"no answer"}).step,
              Step::failed(Stage::probeFailed, "no answer"));
    // A prompt's window starts elsewhere: a late answer changes nothing.
    EXPECT_EQ(checked(at(Stage::awaitingApproval), Unsupported::unknownHardware).step.stage,
              Stage::awaitingApproval);
}

TEST(OnboardingSteps, NextByStepServiceAndMode) {
    struct Case {
        Stage from;
        Facts facts;
        Mode mode;
        Stage to;
        bool installedOnEntry;
        bool seen;
    };
    // From welcome, an absent service or one to replace goes to service, and a ready one skips to
    // handOver, or to tuning with usesNative. Review forces service and records installedOnEntry
    // true because the service was ready. checking, unsupported, probeFailed and done have no
    // forward move, and only tuning to done reports seen.
    const Case cases[] = {
        {Stage::welcome, absent(), normal, Stage::service, false, false},
        {Stage::welcome, ready(), normal, Stage::handOver, false, false},
        {Stage::welcome, ready(true), normal, Stage::tuning, false, false},
        {Stage::welcome, ready(), review, Stage::service, true, false},
        {Stage::welcome, toReplace(), normal, Stage::service, false, false}, // to
                                                                             // replace
        {Stage::service, absent(), normal, Stage::handOver, false, false},
        {Stage::service, absent(true), normal, Stage::tuning, false, false},
        {Stage::awaitingApproval, absent(), normal, Stage::handOver, false, false},
        {Stage::installFailed, absent(true), normal, Stage::tuning, false, false},
        {Stage::handOver, ready(), normal, Stage::tuning, false, false},
        {Stage::tuning, ready(), normal, Stage::done, false, true},
        {Stage::checking, ready(), normal, Stage::checking, false, false},
        {Stage::unsupported, ready(), normal, Stage::unsupported, false, false},
        {Stage::probeFailed, ready(), normal, Stage::probeFailed, false, false},
        {Stage::done, ready(), normal, Stage::done, false, false},
    };
    for (const auto& c : cases) {
        // Each case starts from the fixture state, where installedOnEntry is false, so a true
        // result can only come from next itself.
        const auto moved = next(at(c.from), c.facts, c.mode);
        EXPECT_EQ(moved.state.step.stage, c.to) << name(c.from) << " -> " << name(c.to);
        EXPECT_EQ(moved.state.installedOnEntry, c.installedOnEntry) << name(c.from);
        EXPECT_EQ(moved.seen, c.seen) << name(c.from);
    }
}

TEST(OnboardingSteps, BackByStepServiceAndMode) {
    struct Case {
        Stage from;
        Facts facts;
        Mode mode;
        Stage to;
    };
    // handOver goes back to service when the service is absent or in review, otherwise straight to
    // welcome. tuning goes back to handOver unless usesNative. With usesNative it goes to welcome
    // when ready, and to service when absent or in review. welcome, done and checking go nowhere.
    const Case cases[] = {
        {Stage::service, ready(), normal, Stage::welcome},
        {Stage::awaitingApproval, absent(), normal, Stage::welcome},
        {Stage::installFailed, absent(), normal, Stage::welcome},
        {Stage::handOver, absent(), normal, Stage::service},
        {Stage::handOver, ready(), normal, Stage::welcome},
        {Stage::handOver, ready(), review, Stage::service},
        {Stage::tuning, ready(), normal, Stage::handOver},
        // macOS's own limit: no hand-over step to go back to.
        {Stage::tuning, ready(true), normal, Stage::welcome},
        {Stage::tuning, absent(true), normal, Stage::service},
        {Stage::tuning, ready(true), review, Stage::service},
        {Stage::welcome, absent(), normal, Stage::welcome},
        {Stage::done, absent(), normal, Stage::done},
        {Stage::checking, absent(), normal, Stage::checking},
    };
    for (const auto& c : cases)
        EXPECT_EQ(back(at(c.from), c.facts, c.mode).step.stage, c.to) << name(c.from) << " -> " << name(c.to);
    // Back on welcome shows what the probe found, not an empty welcome.
    EXPECT_EQ(back(at(Stage::service), absent(), normal).step, Step::welcome(true, false));
    // Re-entering the service step remembers whether it was ready then.
    EXPECT_TRUE(back(at(Stage::handOver), ready(), review).installedOnEntry);
    // Going back with an absent service records false, so the service step does not treat it as
    // already installed.
    EXPECT_FALSE(back(at(Stage::handOver), absent(), normal).installedOnEntry);
}

TEST(OnboardingSteps, InstallOutcomesInEveryMode) {
    struct Case {
        Facts facts;
        Mode mode;
        Step to;
    };
    // installed starts from service here. An error wins and is kept in the failed step. A ready
    // service goes to handOver, or to tuning with usesNative, and an absent one without an error
    // waits at awaitingApproval. installed takes no mode, so the prompt rows land where the normal
    // row does.
    const Case cases[] = {
        {failing("macOS said no"), normal, Step::failed(Stage::installFailed, "macOS said no")},
        {ready(), normal, Step::at(Stage::handOver)},
        {ready(true), normal, Step::at(Stage::tuning)},
        {absent(), normal, Step::at(Stage::awaitingApproval)},
        // The install button of a prompt goes on as a full onboarding would.
        {ready(), approvalOnly, Step::at(Stage::handOver)},
        {ready(), migrationOnly, Step::at(Stage::handOver)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(installed(at(Stage::service), c.facts).step, c.to) << name(c.to.stage);
}

TEST(OnboardingSteps, AReplacementEndsAtTheFinishingStepOrStaysPut) {
    struct Case {
        Facts facts;
        Mode mode;
        std::optional<Stage> to;
    };
    // migrated returns nothing while needsMigration is still true, even with an error such as a
    // cancel, so the step stays. After the replacement, migrationOnly ends at done when the
    // service is ready and waits for approval when it is absent. Normal mode continues as an
    // install would.
    const Case cases[] = {
        {toReplace("cancelled"), normal, std::nullopt}, // still to replace: the step stays
        {toReplace(), migrationOnly, std::nullopt},
        {failing("no registration"), normal, Stage::installFailed},
        {ready(), normal, Stage::handOver},
        {ready(true), normal, Stage::tuning},
        {ready(), migrationOnly, Stage::done},
        {absent(), migrationOnly, Stage::awaitingApproval},
    };
    for (const auto& c : cases) {
        const auto moved = migrated(at(Stage::service), c.facts, c.mode);
        // ASSERT ends the test on a mismatch, so *c.to below is never read from an empty optional.
        ASSERT_EQ(moved.has_value(), c.to.has_value());
        if (moved) {
            EXPECT_EQ(moved->step.stage, *c.to) << name(*c.to);
        }
    }
}

TEST(OnboardingSteps, ThePollMovesOnOnlyForAServiceThatBecameReady) {
    struct Case {
        State state;
        Facts facts;
        Mode mode;
        std::optional<Stage> to;
    };
    // A poll returns a step only when the service is ready and needs no migration. approvalOnly or
    // migrationOnly then finish at done, and a normal window goes on to handOver or tuning. In
    // review with installedOnEntry true, the step stays for the user.
    const Case cases[] = {
        {at(Stage::awaitingApproval), absent(), normal, std::nullopt},
        {at(Stage::awaitingApproval), ready(), normal, Stage::handOver},
        {at(Stage::awaitingApproval), ready(true), normal, Stage::tuning},
        {at(Stage::awaitingApproval), ready(), approvalOnly, Stage::done},
        {at(Stage::service), ready(), migrationOnly, Stage::done},
        {at(Stage::service), toReplace(), migrationOnly, std::nullopt},
        // Review with the service already there: the step waits for the user.
        {at(Stage::service, true), ready(), review, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto moved = polled(c.state, c.facts, c.mode);
        ASSERT_EQ(moved.has_value(), c.to.has_value()) << name(c.state.step.stage);
        if (moved) {
            EXPECT_EQ(moved->step.stage, *c.to);
        }
    }
    // Walks every Stage from 0 to probeFailed, the last name listed, checking that only service
    // and awaitingApproval are polled.
    for (int s = 0; s <= static_cast<int>(Stage::probeFailed); ++s) {
        const auto stage = static_cast<Stage>(s);
        EXPECT_EQ(polls(stage), stage == Stage::service || stage == Stage::awaitingApproval) << name(stage);
    }
}

TEST(OnboardingSteps, TheRailAndTheBackButtonByStep) {
    struct Case {
        Stage stage;
        bool usesNative;
        std::optional<int> progress;
        std::optional<double> fraction;
        bool back;
    };
    // In normal mode the rail has four steps, or three with usesNative, which drops handOver. The
    // fraction is (progress + 1) / count. For example, awaitingApproval with native gives (1 + 1)
    // / 3 = 2/3, and tuning gives 4/4 or 3/3. done fills the rail without a progress number. Only
    // welcome and the non-step stages have no back button.
    const Case cases[] = {
        {Stage::checking, false, std::nullopt, std::nullopt, false},
        {Stage::welcome, false, 0, 0.25, false},
        {Stage::service, false, 1, 0.5, true},
        {Stage::awaitingApproval, true, 1, 2.0 / 3, true},
        {Stage::installFailed, false, 1, 0.5, true},
        {Stage::handOver, false, 2, 0.75, true},
        {Stage::tuning, false, 3, 1.0, true},
        {Stage::tuning, true, 2, 1.0, true},
        {Stage::done, false, std::nullopt, 1.0, false},
        {Stage::unsupported, false, std::nullopt, std::nullopt, false},
        {Stage::probeFailed, true, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(progress(c.stage, normal, c.usesNative), c.progress) << name(c.stage);
        EXPECT_EQ(railFraction(c.stage, normal, c.usesNative), c.fraction) << name(c.stage);
        EXPECT_EQ(canGoBack(c.stage, normal), c.back) << name(c.stage);
    }
    // The prompts show no step and no way back; only done fills the rail.
    for (const auto mode : {approvalOnly, migrationOnly})
        for (const auto stage :
             {Stage::service, Stage::awaitingApproval, Stage::installFailed, Stage::tuning}) {
            EXPECT_EQ(progress(stage, mode, false), std::nullopt) << name(stage);
            EXPECT_EQ(railFraction(stage, mode, false), std::nullopt) << name(stage);
            EXPECT_FALSE(canGoBack(stage, mode)) << name(stage);
        }
    EXPECT_EQ(railFraction(Stage::done, approvalOnly, false), 1.0);
    // stepCount is the denominator used above: three with the native limit, four without.
    EXPECT_EQ(stepCount(true), 3);
    EXPECT_EQ(stepCount(false), 4);
}
