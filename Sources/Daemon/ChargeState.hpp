#pragma once

#include <optional>
#include <string_view>

// What the service enforces: charging allowed, held where it is, or the
// adapter cut so that the battery runs down while plugged in.
enum class ChargeState { allow, hold, discharge };

// "allow", "hold", "discharge": the names in the log, status.json and history.
std::string_view name(ChargeState state);
std::optional<ChargeState> chargeStateNamed(std::string_view name);
