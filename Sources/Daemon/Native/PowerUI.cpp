#include "PowerUI.hpp"

#include "Platform/PowerUI.hpp"

namespace {

// Made on first use and kept for the process: a Mac whose client is missing
// does not grow one later.
bool client() {
    static const bool present = platform::powerui::clientAvailable();
    return present;
}

bool takenByTheClient(int32_t percent) {
    return percent >= 80 && percent <= 100 && percent % 5 == 0;
}

} // namespace

extern "C" int32_t TVMCLSupported() {
    if (!client()) return -1;
    return platform::powerui::limitSupported();
}

extern "C" int32_t TVMCLEnabled() {
    if (!client()) return -1;
    return platform::powerui::limitEnabled();
}

extern "C" int32_t TVMCLLimit() {
    if (!client()) return -1;
    return platform::powerui::currentLimit();
}

extern "C" int32_t TVMCLSetLimit(int32_t percent) {
    if (!client()) return -1;
    if (!takenByTheClient(percent)) return 0;
    return platform::powerui::setLimit(percent) == 1 ? 1 : 0;
}
