#pragma once

#include <optional>
#include <string_view>

// What the service enforces: charging allowed, held where it is, or the
// adapter cut so that the battery runs down while plugged in.
enum class ChargeState { allow, hold, discharge };

// "allow", "hold", "discharge": the names in the log, status.json and history.
std::string_view name(ChargeState state);
std::optional<ChargeState> chargeStateNamed(std::string_view name);

// Enforces a state on the controller (nothing when it is already in force or
// no gate was found) and restarts the upkeep's judgement of it. The state
// counts as applied only when every write went through: otherwise the state in
// force stays what the controller holds, and the next tick tries again. False
// when a write failed.
bool applyState(ChargeState state);

// The adapter is in and charging is held back (hold or discharge).
bool isProtecting();
