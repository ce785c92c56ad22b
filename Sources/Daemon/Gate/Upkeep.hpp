#pragma once

#include "Platform/Clock.hpp"

#include <cstdint>
#include <optional>

// After each decision on the controller mechanisms: put back what drifted,
// and find out whether holding and forced discharge really do what they say.
// Each does nothing without a detected gate.

// Rewrites the keys of a hold or a discharge that the Mac moved, and gives
// forced discharge up when the adapter cut will not stay written.
void reassertState();
// Decides whether holding really stops charging; `plugged` is macOS's AC power.
void verifyGate(bool plugged);
// Gives forced discharge up when the battery does not run down; a maintenance
// wake does not count towards its grace.
void verifyDischarge(bool fullyAwake);

namespace upkeep {

// The gate's verdict after `held` of holding on AC: true = charging stopped,
// false = it goes on; nothing while the verdict waits.
std::optional<bool> gateVerdict(bool charging, platform::clock::Seconds held);

// Whether a discharge running `cut` long with `currentMA` has shown it does nothing.
bool dischargeIneffective(platform::clock::Seconds cut, std::optional<int64_t> currentMA);

// Adapter-cut losses tolerated in one discharge; the next one gives up.
inline constexpr int cutRewriteLimit = 6;

} // namespace upkeep
