#include "Seams.hpp"

#include "Platform/SystemPower.hpp"
#include "PowerEvents.hpp"
#include "ToolOutput.hpp"

void readCalibration() {}
std::vector<std::string> handBackLockedSystem() {
    return {};
}
void pruneHistory(long long) {}
void handBackNative() {}
void startXPCListener(uv_loop_t*) {}
void checkAppPresence() {}
void watchApp(uv_loop_t*) {}
// Sleep is never held up, even before the service plans for the night.
void systemPowerCallback(uint32_t type, long long message, std::optional<uint32_t>) {
    if (type == platform::power::kIOMessageCanSystemSleep || type == platform::power::kIOMessageSystemWillSleep)
        PowerEvents::allowPowerChange(message);
}
// Until the self-tests are in, say so rather than fail in silence.
int runSelfTest() {
    fatal("The self-tests are not part of this build.");
    return 1;
}
