#include "RestoreOnExit.hpp"

#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Files/Stats.hpp"
#include "Daemon/Links/ControllerLink.hpp"
#include "Daemon/Native/HandBack.hpp"
#include "Daemon/Sleep/SleepWake.hpp"
#include "Daemon/Tick/Constants.hpp"
#include "Daemon/Tick/Globals.hpp"

#include <cstdlib>

bool restoreOnExit() {
    bool restored = true;
    if (gConn != 0 && gGate) {
        controller::linked(); // a Mac that restarted since the last tick has closed the old connection
        // The cut first: allowing charge while the adapter is still cut would
        // leave the battery running down.
        if (gGate->adapterCut != ChargeGate::AdapterCut::none) restored = gGate->setAdapterCut(false);
        restored = gGate->setCharging(false) && restored;
        handBackNative();
        if (gLedSupported) restored = writeKey("ACLC", {constants::LED_SYSTEM}) && restored;
        writeStats();
    }
    cancelScheduledWake();
    return restored;
}

void installExitHook() {
    // Static objects built after this registration are destroyed before the
    // hook runs; the log, which the hand-back writes to, must outlive it.
    LogFile::directory();
    std::atexit([] { restoreOnExit(); });
}

std::vector<std::string> clearLeftoverAdapterCut() {
    auto value = readKey("CHIE");
    if (!value || value->empty() || value->front() != 8) return {};
    if (writeKey("CHIE", {0})) return {"adapter cut found set, restored"};
    return {"\u26A0\uFE0F adapter cut found set, and could not be restored"};
}
