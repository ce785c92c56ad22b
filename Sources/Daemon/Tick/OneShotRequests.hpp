#pragma once

#include "Daemon/Files/Settings.hpp"

// The one-shot requests of config.json ("topUp", "resetStats", "calibrate")
// are acted on once per request. The service clears a request by rewriting
// the file; when that write fails, the request is kept as handled in memory
// until the file shows it cleared, so that it is not acted on at every tick.
namespace oneshot {

// Turns back to false the requests already handled that the file still shows.
void hideHandled(Settings& cfg);

// Clears `request` in `cfg` and in config.json (one warning per episode when
// the file cannot be rewritten).
void clear(Settings& cfg, bool Settings::*request);

} // namespace oneshot
