#pragma once

#include "Daemon/Files/Settings.hpp"
#include "Platform/Clock.hpp"

#include <optional>
#include <string>

// Appends the tick's sample to today's history file when the skip rule lets
// it, and prunes old days once a day. Every file-system failure is ignored:
// the next sample tries again.
void recordSample(int pct, const std::string& state, bool plugged, bool hot, std::optional<double> temp,
                  const Settings& cfg);
void recordSampleAt(platform::clock::WallTime now, int pct, const std::string& state, bool plugged, bool hot,
                    std::optional<double> temp, const Settings& cfg);

// Creates the history directory (mode 0755), unless the data directory is a link.
void makeHistoryDirectory();

// Deletes day files older than `days` (never fewer than 7); names that are
// not dates stay.
void pruneHistory(long long days);
void pruneHistoryAt(platform::clock::WallTime now, long long days);
