/*
 * Reads the battery percentage, AC state, battery temperature and adapter presence from
 * power-source descriptions and controller keys. The ...From functions parse raw values and can be
 * tested alone. tickPower combines the adapter key with the power reading, preferring the key.
 */
#include "PowerState.hpp"

#include "Platform/PowerSources.hpp"
#include "Shared/SMC/SMCKeys.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Capacities are percentages or mAh; anything past this is a broken reading
// and is bounded before the percentage is formed.
constexpr int64_t capacityBound = 1'000'000;

// A missing or non-integer value gives the fallback. Unsigned values are capped and signed ones
// are clamped to ±1,000,000.
int64_t integerOr(const nlohmann::json& description, const char* key, int64_t fallback) {
    auto it = description.find(key);
    if (it == description.end() || !it->is_number_integer()) return fallback;
    if (it->is_number_unsigned()) return std::min<uint64_t>(it->get<uint64_t>(), capacityBound);
    return std::clamp<int64_t>(it->get<int64_t>(), -capacityBound, capacityBound);
}

} // namespace

// Only the first object of type "InternalBattery" counts. For example, 4500 of 5000 gives 90. A
// maximum below 1 takes the current capacity as the percentage, and the result is not capped at
// 100.
std::optional<PowerReading> powerStateFrom(const std::vector<nlohmann::json>& sources) {
    for (const auto& description : sources) {
        if (!description.is_object()) continue;
        auto type = description.find("Type");
        if (type == description.end() || *type != "InternalBattery") continue;
        const int64_t current = integerOr(description, "Current Capacity", 0);
        const int64_t most = integerOr(description, "Max Capacity", 100);
        const int64_t pct =
            most >= 1 ? std::llround(static_cast<double>(current) / static_cast<double>(most) * 100.0)
                      : current;
        auto state = description.find("Power Source State");
        const bool plugged = state != description.end() && *state == "AC Power";
        return PowerReading{static_cast<int>(pct), plugged};
    }
    return std::nullopt;
}

std::optional<PowerReading> powerState() {
    auto sources = platform::power::sourceDescriptions();
    if (!sources || sources->empty()) return std::nullopt;
    return powerStateFrom(*sources);
}

std::optional<double> temperatureFrom(const std::optional<std::vector<uint8_t>>& tb0t) {
    // Bytes 0...3 are assembled low byte first into a float. A reading outside 0...100 °C, or NaN,
    // which fails both comparisons, gives nothing.
    if (!tb0t || tb0t->size() < 4) return std::nullopt;
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = bits << 8 | (*tb0t)[static_cast<std::size_t>(i)];
    const auto celsius = static_cast<double>(std::bit_cast<float>(bits));
    if (!(celsius > 0.0 && celsius < 100.0)) return std::nullopt;
    return celsius;
}

std::optional<double> readTemp() {
    return temperatureFrom(readKey("TB0T"));
}

std::optional<uint32_t> systemCapabilities() {
    return platform::power::systemCapabilities();
}

std::optional<bool> adapterFrom(const std::optional<std::vector<uint8_t>>& acw) {
    if (!acw || acw->empty()) return std::nullopt;
    // A first byte of 255 means no adapter.
    return acw->front() != 255;
}

std::optional<bool> adapterFromKey() {
    return adapterFrom(readKey("AC-W"));
}

bool adapterPresent(bool fallback) {
    return adapterFromKey().value_or(fallback);
}

std::optional<TickPower> readTickPower(const std::function<std::optional<bool>()>& adapterKey,
                                       const std::function<std::optional<PowerReading>()>& power) {
    // The key is read before the power sources. Without a power reading there is no result, even
    // if the key answered. An unreadable key falls back to macOS's AC state.
    const auto key = adapterKey();
    const auto reading = power();
    if (!reading) return std::nullopt;
    return TickPower{*reading, key.value_or(reading->plugged)};
}

std::optional<TickPower> tickPower() {
    return readTickPower(adapterFromKey, powerState);
}
