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

namespace platform::powerui {

// Whether macOS's own charge limit is on: 1 or 0; -1 when the client is absent
// or the call reports an error.
int limitEnabled();
// The limit macOS's setting holds, in percent; -1 when absent or on error.
int currentLimit();
// Sets macOS's limit through the client: 1 done, 0 refused, -1 no client.
// The client takes 80 to 100 in steps of 5 (100 = off).
int setLimit(int percent);

} // namespace platform::powerui
