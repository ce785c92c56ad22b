/*
 * Reports macOS charge-limit support, or -1 when no client is available.
 */
#include "PowerUI.hpp"

#include "Platform/PowerUI.hpp"

extern "C" int32_t TVMCLSupported() {
    if (!platform::powerui::clientAvailable()) return -1;
    return platform::powerui::limitSupported();
}
