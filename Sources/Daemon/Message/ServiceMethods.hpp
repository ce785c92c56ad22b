#pragma once

#include "Shared/XPC/TovrinServiceProtocol.hpp"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// What the charge service does for each request of the application. Everything
// runs on the service's loop; each method answers exactly once.
namespace Message {

using TovrinServiceProtocol::Reply;
using Answer = std::function<void(const Reply&)>;

inline constexpr std::string_view unreadableSettings = "Unreadable settings.";
inline constexpr std::string_view settingsNotSaved = "The charge service could not save the settings.";

// Merges the settings into config.json and applies them at once.
void applySettings(const nlohmann::json& settings, const Answer& answer);
// Hands charging back and deletes the data and log directories.
void purgeAllData(const Answer& answer);
// Answers, then ends the process shortly after through the normal exit path.
void restart(const Answer& answer);
// On macOS's own limit: hands charging back and stays passive until removed
// (or until the take-back, when the removal did not happen).
void releaseCharge(const Answer& answer);

// The purge's answer from the failures of its deletions ("path: reason").
Reply purgeReply(const std::vector<std::string>& failures);
// Its log line.
std::string purgeLogLine(const std::vector<std::string>& failures);

} // namespace Message
