#include "Seams.hpp"

#include "Platform/SystemPower.hpp"
#include "PowerEvents.hpp"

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
int runSelfTest() {
    return 1;
}
