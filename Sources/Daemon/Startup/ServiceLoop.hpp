#pragma once

#include <uv.h>

// The service's one thread: a libuv loop that carries every event source.
namespace ServiceLoop {

uv_loop_t* loop();

// SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1 and SIGUSR2 arrive on the loop,
// never in an asynchronous handler, and each ends the service the same way.
// On macOS's own limit the process exits through its exit hook; on the
// controller mechanisms (and a locked system) the handler restores first and
// then ends the process at once, without the hook.
void installSignalHandling(bool nativeLimit);

// The 12 s heartbeat and the 20 s statistics tick, on the Mac's clock.
void startTimers();

// Runs until nothing is left to run; the service's exit status.
int run();

} // namespace ServiceLoop
