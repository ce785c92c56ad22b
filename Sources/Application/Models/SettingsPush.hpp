#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// How a settings push reaches the charge service: over its message service,
// else written into config.json, which the service watches. Blocking (at most
// the client's time-out): the settings model runs it off the GUI thread, one
// push at a time.
namespace app {

inline constexpr const char* configMacPath = "/Library/Application Support/Tovrin/config.json";
inline constexpr const char* statusMacPath = "/Library/Application Support/Tovrin/status.json";

// None when the settings were taken (or written to config.json), else the user's sentence.
using SettingsPusher = std::function<std::optional<std::string>(const nlohmann::json& payload)>;

std::optional<std::string> pushSettings(const nlohmann::json& payload);

} // namespace app
