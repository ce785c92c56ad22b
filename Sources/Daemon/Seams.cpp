#include "Seams.hpp"

#include "ToolOutput.hpp"

void readCalibration() {}
std::vector<std::string> handBackLockedSystem() {
    return {};
}
void checkAppPresence() {}
void watchApp(uv_loop_t*) {}
// Until the self-tests are in, say so rather than fail in silence.
int runSelfTest() {
    fatal("The self-tests are not part of this build.");
    return 1;
}
