#pragma once

#include "TovrinServiceProtocol.hpp"

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The application's side of the message service: each operation opens its own
// connection to the charge service, waits for the service to admit it, sends
// one request, takes the first outcome (the reply, the connection's end, or
// the time-out) and returns a sentence for the user, or nothing when the
// request was done.
//
// Every call blocks the calling thread until that outcome, at most its
// time-out: run it off the GUI thread (QtConcurrent::run, a worker) and hand
// the result back. Nothing throws. The texts are English; they are the keys
// the application translates them by.
//
//   auto failure = ServiceClient::apply({{"limit", 75}}, "/Library/Application Support/Tovrin/config.json");
//   if (failure) showWriteError(*failure);
namespace ServiceClient {

using Seconds = std::chrono::duration<double>;

inline constexpr std::string_view notReachable = "The charge service isn\u2019t reachable.";
inline constexpr std::string_view stoppedResponding = "The charge service stopped responding.";
inline constexpr std::string_view refusedChange = "The charge service refused the change.";
inline constexpr std::string_view didNotRestart = "The charge service didn\u2019t restart.";
inline constexpr std::string_view couldNotRemoveData = "The charge service could not remove its data.";
inline constexpr std::string_view couldNotEncode = "Could not encode the settings.";

// A service that accepts and never answers must not hold every later change up.
inline constexpr Seconds callTimeout{10.0};
inline constexpr Seconds releaseTimeout{3.0};

// Sends the settings (a JSON object of config.json keys). When the call fails,
// writes them into config.json itself (merged over the keys already there, by
// temporary file and rename), which the service picks up from the file; only
// when that write fails too does the call's text come back. `configFile` is
// the Mac's path ("/Library/Application Support/Tovrin/config.json"); it
// resolves under the system root.
std::optional<std::string> apply(const nlohmann::json& payload, std::string_view configFile,
                                 Seconds timeout = callTimeout);
std::optional<std::string> restartService(Seconds timeout = callTimeout);
std::optional<std::string> releaseCharge(Seconds timeout = releaseTimeout);
std::optional<std::string> purgeAllData(Seconds timeout = callTimeout);

// One request and its first outcome: the service's reply, or the text of why
// there is none.
std::variant<TovrinServiceProtocol::Reply, std::string> call(TovrinServiceProtocol::Method method,
                                                             const nlohmann::json& settings, Seconds timeout);

// The reply as the caller sees it: ok is success whatever its message; not ok
// is the service's sentence, else the operation's own.
std::optional<std::string> textFor(const TovrinServiceProtocol::Reply& reply,
                                   std::string_view defaultRefusal);

// The fallback: `payload`'s keys laid over the file's (an unreadable file
// counts as empty), written compact with sorted keys by temporary file and
// rename. Never creates the directory. False when nothing was written.
bool writeSettingsFile(const nlohmann::json& payload, std::string_view configFile);

} // namespace ServiceClient
