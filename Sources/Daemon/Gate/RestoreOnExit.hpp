#pragma once

#include <string>
#include <vector>

// Hands charging, the adapter, macOS's own limit and the MagSafe light back,
// writes the stats, and cancels a scheduled wake. False when a controller
// write of the hand-back failed (every write is still tried).
bool restoreOnExit();

// Runs restoreOnExit() on every exit of the process from now on.
void installExitHook();

// An adapter cut that a previous run left set in "CHIE" is cleared; the
// lines to log.
std::vector<std::string> clearLeftoverAdapterCut();
