#pragma once

// macOS's own charge limit as its smart-charge client offers it.
namespace platform::powerui {

// Whether the smart-charge client exists and can set a limit (the class is
// there and answers the set-limit call).
bool clientAvailable();

} // namespace platform::powerui

namespace platform::powerui {

// The smart-charge client's answer to whether this Mac supports macOS's own
// charge limit: 1 or 0; -1 when there is no client.
int limitSupported();

} // namespace platform::powerui
