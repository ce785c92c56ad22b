/*
 * Asks the simulated Mac for its battery's registry properties. Only a non-empty object is passed
 * on, so a failed call, a missing field or an empty one all read as no battery.
 */
#include "BatteryRegistry.hpp"

#include "MacSimClient.hpp"

namespace platform::registry {

std::optional<nlohmann::json> smartBatteryProperties() {
    auto reply = macsim::call({{"op", "registry.battery"}});
    if (!macsim::ok(reply)) return std::nullopt;
    auto it = reply->find("properties");
    if (it == reply->end() || !it->is_object() || it->empty()) return std::nullopt;
    return *it;
}

} // namespace platform::registry
