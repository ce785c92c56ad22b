#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The tick's readings of the Mac: charge and AC power from macOS's power
// sources, the battery's temperature, the adapter and the wake kind.

struct PowerReading {
    int pct = 0;
    bool plugged = false; // macOS reports "AC Power"
    bool operator==(const PowerReading&) const = default;
};

// The internal battery's reading; nothing without power-source information or
// an internal battery (a desktop).
std::optional<PowerReading> powerState();
std::optional<PowerReading> powerStateFrom(const std::vector<nlohmann::json>& sources);

// Battery temperature in °C from "TB0T"; nothing unless strictly between 0 and 100.
std::optional<double> readTemp();
std::optional<double> temperatureFrom(const std::optional<std::vector<uint8_t>>& tb0t);

std::optional<uint32_t> systemCapabilities();

// The adapter by "AC-W" (first byte 255: none); nothing when the key is
// unreadable or empty.
std::optional<bool> adapterFromKey();
std::optional<bool> adapterFrom(const std::optional<std::vector<uint8_t>>& acw);
// The adapter by "AC-W", else `fallback` (what macOS last said about AC power).
bool adapterPresent(bool fallback);

// What a tick acts on: the charge and power source, and the adapter.
struct TickPower {
    PowerReading power;
    bool adapter = false;
    bool operator==(const TickPower&) const = default;
};

// The adapter is read before the charge: an adapter plugged in between the
// two reads is left for the tick its arrival brings, so that a charge paired
// with the adapter was read with the adapter in. Read the other way round, a
// charge from before the plug would be taken for where the plugged-in
// battery stands. Nothing without a power-source reading.
std::optional<TickPower> readTickPower(const std::function<std::optional<bool>()>& adapterKey,
                                       const std::function<std::optional<PowerReading>()>& power);
std::optional<TickPower> tickPower();
