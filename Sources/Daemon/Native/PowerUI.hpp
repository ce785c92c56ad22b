#pragma once

#include <cstdint>

// C-callable shim over macOS's smart-charge client. One client serves the
// whole process; when it cannot be made, every function answers -1.

// 1 when this Mac supports macOS's own charge limit, 0 when not, -1 without a client.
extern "C" int32_t TVMCLSupported();
// 1 when macOS's own limit is on, 0 when off; -1 on an error or without a client.
extern "C" int32_t TVMCLEnabled();
// The limit of macOS's own setting, in %; -1 on an error or without a client.
extern "C" int32_t TVMCLLimit();
// Sets macOS's limit: 1 done, 0 refused (the client takes only 80, 85, 90, 95
// and 100, and anything else is refused without asking it), -1 without a client.
extern "C" int32_t TVMCLSetLimit(int32_t percent);
