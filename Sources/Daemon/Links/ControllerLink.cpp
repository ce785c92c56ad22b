#include "ControllerLink.hpp"

#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Tick/Globals.hpp"

namespace controller {

bool linked() {
    if (smc::answering() && smc::connectionCurrent(gConn)) return true;
    // A connection of the same session may still count on the Mac; a new one must not leak it.
    if (smc::connectionCurrent(gConn)) smc::SMCClose(gConn);
    smc::Connection fresh = 0;
    if (smc::SMCOpen(fresh) == platform::kIOReturnSuccess) {
        gConn = fresh;
        log(gControllerLost ? "AppleSMC answers again — connection reopened"
                            : "AppleSMC connection reopened");
        gControllerLost = false;
        return true;
    }
    if (!gControllerLost)
        log("⚠️ AppleSMC is not answering — the charge keys stay as they are until it is back");
    gControllerLost = true;
    return false;
}

} // namespace controller
