/*
 * Reads power-source descriptions and root-domain capabilities from the simulated Mac, giving
 * nothing whenever the reply is missing, unsuccessful or of the wrong shape.
 */
#include "PowerSources.hpp"

#include "MacSimClient.hpp"

namespace platform::power {

std::optional<std::vector<nlohmann::json>> sourceDescriptions() {
    auto reply = macsim::call({{"op", "power.info"}});
    if (!macsim::ok(reply)) return std::nullopt;
    auto it = reply->find("sources");
    if (it == reply->end() || !it->is_array()) return std::nullopt;
    return it->get<std::vector<nlohmann::json>>();
}

std::optional<uint32_t> systemCapabilities() {
    auto reply = macsim::call({{"op", "power.capabilities"}});
    if (!macsim::ok(reply)) return std::nullopt;
    auto it = reply->find("capabilities");
    if (it == reply->end() || !it->is_number_integer()) return std::nullopt;
    const auto value = it->get<int64_t>();
    // Checked before the narrowing cast: -1 or 4294967296 would otherwise wrap to an unrelated
    // uint32_t.
    if (value < 0 || value > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(value);
}

} // namespace platform::power
