/*
 * Hands the payload and config.json's Mac path to ServiceClient::apply and returns its result.
 */
#include "Models/SettingsPush.hpp"

#include "Shared/XPC/ServiceClient.hpp"

namespace app {

std::optional<std::string> pushSettings(const nlohmann::json& payload) {
    return ServiceClient::apply(payload, configMacPath);
}

} // namespace app
