#pragma once

#include "Logic/Service/ProbeAnswer.hpp"

#include <QString>
#include <optional>

// The onboarding's steps and how they follow one another: pure functions of
// the present state, what the service registration says and the window's
// mode. The model around them runs the probe, the install, the poll and the
// writes; here only the next state is worked out.
namespace app::onboarding {

enum class Stage {
    checking,
    welcome,
    service,
    awaitingApproval,
    installFailed,
    handOver,
    tuning,
    done,
    unsupported,
    probeFailed
};

// A step with its payload: the probe's findings on `welcome`, the message on
// `installFailed` and `probeFailed`, the reason on `unsupported`.
struct Step {
    Stage stage = Stage::checking;
    bool discharge = false;
    bool led = false;
    QString message;
    probe::Unsupported reason = probe::Unsupported::unknownHardware;

    static Step at(Stage stage) {
        Step step;
        step.stage = stage;
        return step;
    }
    static Step welcome(bool discharge, bool led) {
        Step step = at(Stage::welcome);
        step.discharge = discharge;
        step.led = led;
        return step;
    }
    static Step failed(Stage stage, QString message) {
        Step step = at(stage);
        step.message = std::move(message);
        return step;
    }
    static Step unsupportedFor(probe::Unsupported reason) {
        Step step = at(Stage::unsupported);
        step.reason = reason;
        return step;
    }
    bool operator==(const Step& other) const;
};

// How the window was opened: review ("--onboarding") shows every step even
// with the service in place; the two prompts show only their part.
struct Mode {
    bool review = false;
    bool approvalOnly = false;
    bool migrationOnly = false;
    bool prompt() const { return approvalOnly || migrationOnly; }
};

// What the model reads at the moment of a transition.
struct Facts {
    bool daemonInstalled = false;
    bool needsMigration = false;
    std::optional<QString> serviceError;
    bool usesNative = false; // macOS's own limit: there is nothing to hand over
    bool helperReady() const { return daemonInstalled && !needsMigration; }
};

struct State {
    Step step;
    bool capabilityDischarge = false; // the welcome payload when going back
    bool capabilityLed = false;
    bool installedOnEntry = false; // the service was ready when `service` was entered
    bool operator==(const State&) const = default;
};

State start(Mode mode);
// The probe's answer; acts only on `checking`.
State checked(State state, const probe::Result& result);

struct Moved {
    State state;
    bool seen = false; // "onboardingSeen" is to be written
};
Moved next(State state, const Facts& facts, Mode mode);
State back(State state, const Facts& facts, Mode mode);
// After the service was registered (and the registration read again).
State installed(State state, const Facts& facts);
// After a replacement ended; nothing while the old service is still there.
std::optional<State> migrated(State state, const Facts& facts, Mode mode);
// A poll tick; nothing unless the service became ready since the step began.
std::optional<State> polled(State state, const Facts& facts, Mode mode);

// The 1 s poll runs on these steps only.
bool polls(Stage stage);

// The progress rail: the step's index, its count and the filled share.
std::optional<int> progress(Stage stage, Mode mode, bool usesNative);
int stepCount(bool usesNative);
std::optional<double> railFraction(Stage stage, Mode mode, bool usesNative);
bool canGoBack(Stage stage, Mode mode);

} // namespace app::onboarding
