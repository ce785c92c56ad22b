#pragma once

// macOS's own charge limit as its smart-charge client offers it.
namespace platform::powerui {

// Whether the smart-charge client exists and can set a limit (the class is
// there and answers the set-limit call).
bool clientAvailable();

} // namespace platform::powerui
