#pragma once

#include <string>

// Opening a System Settings pane the way the Mac's workspace does
// ("x-apple.systempreferences:com.apple.LoginItems-Settings.extension"). The
// simulated Mac records what was opened; false when nothing could open it.
namespace platform::workspace {

bool open(const std::string& url);

} // namespace platform::workspace
