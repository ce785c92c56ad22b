#pragma once

#include <QString>
#include <string>

namespace app {
class ChargeSettings;
}

// The facts a user sends along with a problem report, gathered anew at each use.
namespace app::Diagnostics {

inline constexpr const char* daemonLogMacPath = "/Library/Logs/Tovrin/daemon.log";

std::string appVersion(); // "?" when the bundle does not say
std::string build();
bool isSignedForRelease(); // the running program's signature names a team
QString versionLine();
std::string macOSVersion();
std::string macModel(); // "?" when the system does not say
std::string macName();  // the product name, else the model
// The last 50 lines of daemon.log, or why there are none.
QString daemonLogTail();
QString report(const ChargeSettings& settings);

} // namespace app::Diagnostics
