#include "Models/SettingsPush.hpp"

#include "Models/SharedFile.hpp"
#include "Platform/AtomicFile.hpp"
#include "Platform/SysRoot.hpp"

namespace app {

// Until the message service is reachable from here, the settings go through
// the file the service watches: laid over the keys already there, by
// temporary file and rename.
std::optional<std::string> pushSettings(const nlohmann::json& payload) {
    auto config = readJsonObject(configMacPath).value_or(nlohmann::json::object());
    for (const auto& [key, value] : payload.items())
        config[key] = value;
    if (platform::writeFileAtomically(platform::systemPath(configMacPath), config.dump()))
        return std::nullopt;
    return "The charge service isn\u2019t reachable.";
}

} // namespace app
