#pragma once

#include <string_view>

namespace platform {

// launchd runs one instance of a daemon; here an exclusive lock on
// /var/run/<label>.lock under the system root stands for that guarantee. True
// when this process holds it (until it exits); false when another process
// does, or when the lock cannot be taken.
bool claimSingleInstance(std::string_view label);

} // namespace platform
