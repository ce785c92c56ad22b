/*
 * Works out each next onboarding state as pure functions: each transition takes the State by
 * value, sets its step and returns the copy, so nothing is shared between calls and the model can
 * compare old and new with operator==. start and checked set the first steps, next and back follow
 * the footer buttons, and installed, migrated and polled follow the service registration. The rail
 * functions turn a stage into an index, a count and a filled share.
 */
#include "Logic/Onboarding/StepMachine.hpp"

namespace app::onboarding {

namespace {

// With macOS's own limit there is nothing to hand over.
Stage afterService(const Facts& facts) {
    return facts.usesNative ? Stage::tuning : Stage::handOver;
}

// The prompts end at `done`; a full onboarding goes on after the service.
Stage finishing(const Facts& facts, Mode mode) {
    return mode.prompt() ? Stage::done : afterService(facts);
}

// Step::at clears discharge, led, message and reason, so no payload from the previous step
// survives.
State to(State state, Stage stage) {
    state.step = Step::at(stage);
    return state;
}

// Rebuilds the welcome payload from the capabilities checked saved, so going back shows the same
// probe findings.
State welcomeAgain(State state) {
    state.step = Step::welcome(state.capabilityDischarge, state.capabilityLed);
    return state;
}

State enterService(State state, const Facts& facts) {
    // Recorded so that polled does not jump ahead when the service was already ready on entry, as
    // in review mode.
    state.installedOnEntry = facts.helperReady();
    return to(state, Stage::service);
}

} // namespace

// Only the payload that belongs to the stage is compared; two service steps with different
// leftover messages are equal.
bool Step::operator==(const Step& other) const {
    if (stage != other.stage) return false;
    switch (stage) {
    case Stage::welcome:
        return discharge == other.discharge && led == other.led;
    case Stage::installFailed:
    case Stage::probeFailed:
        return message == other.message;
    case Stage::unsupported:
        return reason == other.reason;
    default:
        return true;
    }
}

State start(Mode mode) {
    State state;
    // With both prompt flags set migrationOnly wins, being assigned last; with neither the state
    // starts at checking.
    if (mode.approvalOnly) state.step = Step::at(Stage::awaitingApproval);
    if (mode.migrationOnly) state.step = Step::at(Stage::service);
    return state;
}

State checked(State state, const probe::Result& result) {
    // An answer arriving after the check has moved on changes nothing.
    if (state.step.stage != Stage::checking) return state;
    if (const auto* supported = std::get_if<probe::Supported>(&result)) {
        state.capabilityDischarge = supported->discharge.has_value();
        state.capabilityLed = supported->led;
        return welcomeAgain(state);
    }
    if (const auto* reason = std::get_if<probe::Unsupported>(&result)) {
        state.step = Step::unsupportedFor(*reason);
        return state;
    }
    // The remaining alternative of the result: the probe failed, and its reason becomes the
    // message.
    state.step = Step::failed(Stage::probeFailed, std::get<probe::Failed>(result).reason);
    return state;
}

Moved next(State state, const Facts& facts, Mode mode) {
    switch (state.step.stage) {
    case Stage::welcome:
        // A ready helper outside review mode skips the service step.
        if (!facts.helperReady() || mode.review) return {enterService(state, facts)};
        return {to(state, afterService(facts))};
    case Stage::installFailed:
    case Stage::service:
    case Stage::awaitingApproval:
        return {to(state, afterService(facts))};
    case Stage::handOver:
        return {to(state, Stage::tuning)};
    case Stage::tuning:
        // Only leaving tuning reports that "onboardingSeen" is to be written.
        return {to(state, Stage::done), true};
    // Checking, done, unsupported and probeFailed do not move on.
    default:
        return {state};
    }
}

State back(State state, const Facts& facts, Mode mode) {
    switch (state.step.stage) {
    case Stage::installFailed:
    case Stage::service:
    case Stage::awaitingApproval:
        return welcomeAgain(state);
    case Stage::tuning:
        // With macOS's own limit there is no hand-over, so tuning goes back as hand-over does.
        if (!facts.usesNative) return to(state, Stage::handOver);
        [[fallthrough]];
    case Stage::handOver:
        if (!facts.helperReady() || mode.review) return enterService(state, facts);
        return welcomeAgain(state);
    default:
        return state;
    }
}

State installed(State state, const Facts& facts) {
    if (facts.serviceError) {
        state.step = Step::failed(Stage::installFailed, *facts.serviceError);
        return state;
    }
    // In the prompts too: the install button goes on as a full onboarding would.
    return to(state, facts.daemonInstalled ? afterService(facts) : Stage::awaitingApproval);
}

std::optional<State> migrated(State state, const Facts& facts, Mode mode) {
    // While the old service is still present the caller keeps the present state.
    if (facts.needsMigration) return std::nullopt;
    if (facts.serviceError) {
        state.step = Step::failed(Stage::installFailed, *facts.serviceError);
        return state;
    }
    // In the prompts a finished migration ends at done; in a full onboarding it goes on to
    // hand-over or tuning.
    return to(state, facts.daemonInstalled ? finishing(facts, mode) : Stage::awaitingApproval);
}

std::optional<State> polled(State state, const Facts& facts, Mode mode) {
    // Nothing changes until the helper is ready, and never when it already was on entry.
    if (!facts.helperReady() || state.installedOnEntry) return std::nullopt;
    return to(state, finishing(facts, mode));
}

bool polls(Stage stage) {
    return stage == Stage::service || stage == Stage::awaitingApproval;
}

// Prompts show no rail; welcome is 0, the service stages 1, hand-over 2, and tuning 2 or 3
// depending on whether hand-over exists.
std::optional<int> progress(Stage stage, Mode mode, bool usesNative) {
    if (mode.prompt()) return std::nullopt;
    switch (stage) {
    case Stage::welcome:
        return 0;
    case Stage::service:
    case Stage::awaitingApproval:
    case Stage::installFailed:
        return 1;
    case Stage::handOver:
        return 2;
    case Stage::tuning:
        return usesNative ? 2 : 3;
    default:
        return std::nullopt;
    }
}

int stepCount(bool usesNative) {
    return usesNative ? 3 : 4;
}

std::optional<double> railFraction(Stage stage, Mode mode, bool usesNative) {
    // Done always fills the rail, even in the prompts.
    if (stage == Stage::done) return 1.0;
    const auto index = progress(stage, mode, usesNative);
    if (!index) return std::nullopt;
    // Tuning without macOS's own limit gives (3 + 1) / 4 = 1.0; the service step with it gives 2 /
    // 3.
    return double(*index + 1) / stepCount(usesNative);
}

bool canGoBack(Stage stage, Mode mode) {
    // The prompts never offer Back.
    if (mode.prompt()) return false;
    switch (stage) {
    case Stage::service:
    case Stage::awaitingApproval:
    case Stage::installFailed:
    case Stage::handOver:
    case Stage::tuning:
        return true;
    default:
        return false;
    }
}

} // namespace app::onboarding
