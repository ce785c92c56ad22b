#pragma once

#include <cstdint>

// C-callable shim over macOS's smart-charge client.

// 1 when this Mac supports macOS's own charge limit, 0 when not, -1 without a client.
extern "C" int32_t TVMCLSupported();
