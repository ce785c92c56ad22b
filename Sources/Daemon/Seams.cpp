#include "Seams.hpp"

void readCalibration() {}
std::vector<std::string> handBackLockedSystem() {
    return {};
}
void pruneHistory(long long) {}
void handBackNative() {}
void startXPCListener(uv_loop_t*) {}
void checkAppPresence() {}
void watchApp(uv_loop_t*) {}
void systemPowerCallback(uint32_t, long long, std::optional<uint32_t>) {}
int runSelfTest() {
    return 1;
}
