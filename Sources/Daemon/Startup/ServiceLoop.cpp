#include "ServiceLoop.hpp"

#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Files/Stats.hpp"
#include "Daemon/Gate/ChargeState.hpp"
#include "Daemon/Gate/RestoreOnExit.hpp"
#include "Daemon/Tick/Constants.hpp"
#include "Daemon/Tick/PowerEvents.hpp"
#include "Daemon/Tick/Tick.hpp"
#include "MacTimer.hpp"
#include "Platform/Clock.hpp"
#include "UvHandle.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <signal.h>
#include <string>
#include <unistd.h>

namespace {

// A timer on the Mac's clock, re-armed after every tick.
struct Repeating {
    MacTimer timer;
    platform::clock::Seconds every{};
    void (*action)() = nullptr;
};

// Every signal that a person or the system sends to end a process: each goes
// through the hand-back, so none leaves charging inhibited or the adapter cut.
constexpr int terminatingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2};

struct Sources {
    UvHandle<uv_signal_t> signals[std::size(terminatingSignals)];
    Repeating heartbeat;
    Repeating stats;
};

Sources& sources() {
    static Sources instance;
    return instance;
}

void handBackMacOSLimitAndExit(uv_signal_t*, int signum) {
    log("Signal " + std::to_string(signum) + ": handing the macOS limit back, exiting.");
    std::exit(0); // the exit hook hands the limit back
}

void restoreAndEndNow(uv_signal_t*, int signum) {
    // A hand-back that did not reach the controller (the simulated Mac gone
    // first, say) is said as such and ends with status 1, never as restored.
    bool restored = restoreOnExit();
    log("Signal " + std::to_string(signum) +
        (restored ? ": charging, adapter and LED restored, exiting."
                  : ": \u26A0\uFE0F charging, adapter and LED could not be restored, exiting."));
    std::fflush(nullptr);
    _exit(restored ? 0 : 1); // restored already: the exit hook must not run a second time
}

void watchSignal(UvHandle<uv_signal_t>& handle, int signum, uv_signal_cb handler) {
    if (uv_signal_init(ServiceLoop::loop(), handle.get()) != 0) return;
    handle.markInitialised();
    uv_signal_start(handle.get(), handler, signum);
}

void arm(Repeating& repeating) {
    repeating.timer.arm(repeating.every, [](uv_timer_t* timer) {
        auto& self = *static_cast<Repeating*>(timer->data);
        arm(self);
        self.action();
    });
}

void startRepeating(Repeating& repeating, platform::clock::Seconds every, void (*action)()) {
    if (!repeating.timer.init(ServiceLoop::loop())) return;
    repeating.timer.get()->data = &repeating;
    repeating.every = every;
    repeating.action = action;
    arm(repeating);
}

} // namespace

namespace ServiceLoop {

uv_loop_t* loop() {
    return uv_default_loop();
}

void installSignalHandling(bool nativeLimit) {
    auto handler = nativeLimit ? handBackMacOSLimitAndExit : restoreAndEndNow;
    for (std::size_t i = 0; i < std::size(terminatingSignals); ++i)
        watchSignal(sources().signals[i], terminatingSignals[i], handler);
}

void startTimers() {
    MacTimer::followTheMacsClock(loop());
    startRepeating(sources().heartbeat, constants::heartbeat, [] {
        PowerEvents::resubscribe(loop());
        evaluate();
    });
    startRepeating(sources().stats, constants::statsInterval, [] { statsTick(isProtecting()); });
}

int run() {
    uv_run(loop(), UV_RUN_DEFAULT);
    return 0;
}

} // namespace ServiceLoop
