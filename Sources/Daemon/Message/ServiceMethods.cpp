/*
 * Carries out the application's requests on the loop, each answering once through its Answer. The
 * methods share global charge state with the rest of the service (the gate, the released and
 * purged flags, the release token) and two one-off timers, one ending the process and one taking
 * the charge back. releaseCharge() and its timer agree through a token, so that only the latest
 * release's timer may act.
 */
#include "ServiceMethods.hpp"

#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Files/Settings.hpp"
#include "Daemon/Native/HandBack.hpp"
#include "Daemon/Startup/OneOffTimer.hpp"
#include "Daemon/Tick/Constants.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Daemon/Tick/Tick.hpp"
#include "Platform/Clock.hpp"
#include "Platform/Directories.hpp"
#include "Platform/SysRoot.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Message {

namespace {

struct Timers {
    OneOffTimer exit;
    OneOffTimer takeBack;
};

// A function-local static: both timers are built on first use and live for the whole process.
Timers& timers() {
    static Timers instance;
    return instance;
}

bool nativeMechanism() {
    return gGate && gGate->mechanism == ChargeGate::Mechanism::nativeLimit;
}

// The gReleaseToken value of this file's latest release.
int releasedWithToken = 0;

} // namespace

void applySettings(const nlohmann::json& settings, const Answer& answer) {
    if (!settings.is_object()) {
        answer({false, std::string(unreadableSettings)});
        return;
    }
    // The settings are evaluated whether or not the save succeeded.
    bool saved = mergeIntoConfig(settings);
    evaluate();
    // What was not written is not reported as saved: the application then writes the file itself.
    answer(saved ? Reply{true, std::nullopt} : Reply{false, std::string(settingsNotSaved)});
}

Reply purgeReply(const std::vector<std::string>& failures) {
    if (failures.empty()) return {true, std::nullopt};
    // Only the first failure reaches the reply; the log line lists them all, e.g. {"a: x", "b: y"}
    // gives "data purge requested: a: x; b: y".
    return {false, failures.front()};
}

std::string purgeLogLine(const std::vector<std::string>& failures) {
    std::string line = "data purge requested: ";
    if (failures.empty()) return line + "OK";
    for (size_t i = 0; i < failures.size(); ++i)
        line += (i ? "; " : "") + failures[i];
    return line;
}

void purgeAllData(const Answer& answer) {
    handBackNative();
    // The released flag is set only under the native limit; the purged flag always is.
    if (nativeMechanism()) gReleased = true;
    gPurged = true;
    std::vector<std::string> failures;
    // A failure in one directory does not stop the removal of the other.
    for (auto directory : {constants::dataDir, constants::logDir}) {
        if (const int error = platform::removeTree(platform::systemPath(directory)))
            failures.push_back(std::string(directory) + ": " + std::strerror(error));
    }
    log(purgeLogLine(failures));
    answer(purgeReply(failures));
}

void restart(const Answer& answer) {
    // Answered first; the exit then waits restartDelay on its timer.
    answer({true, std::nullopt});
    timers().exit.arm(constants::restartDelay, [] {
        log("restart requested by the app \u2014 exiting so launchd loads the current binary");
        std::exit(0); // the exit hook hands everything back
    });
}

void releaseCharge(const Answer& answer) {
    // Without the native limit there is nothing to hand back, and success is reported.
    if (!nativeMechanism()) {
        answer({true, std::nullopt});
        return;
    }
    handBackNative();
    gReleased = true;
    gState = ChargeState::allow;
    // Each release draws a new token, so a timer armed by an earlier release finds it moved on.
    releasedWithToken = ++gReleaseToken;
    log("charge released by the app \u2014 the service is about to be removed");
    answer({true, std::nullopt});
    timers().takeBack.arm(constants::releaseTakeBack, [] {
        // Does nothing once the release was undone or followed by another release.
        if (!gReleased || gReleaseToken != releasedWithToken) return;
        gReleased = false;
        log("still running 30 s after the release \u2014 the removal didn't happen, Tovrin takes the charge "
            "again");
        evaluate();
    });
}

} // namespace Message
