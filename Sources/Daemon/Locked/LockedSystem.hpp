#pragma once

#include <optional>
#include <string>
#include <vector>

// On a macOS that closed the charge keys and offers no limit of its own the
// service writes no charge key: it hands back, once at start, what a previous
// run left set, and then only observes and publishes.

// The hand-back at start; one line per thing handed back, for the start-up to log.
std::vector<std::string> handBackLockedSystem();

// The tick on a locked system: status.json and the history, nothing else.
void observeLockedSystem();

// The line for the requests cleared in config.json; nothing when none was pending.
std::optional<std::string> pendingRequestsLine(bool calibrate, bool topUp);
