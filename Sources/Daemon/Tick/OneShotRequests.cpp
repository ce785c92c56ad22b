#include "OneShotRequests.hpp"

#include "Daemon/Files/LogFile.hpp"
#include "Globals.hpp"

#include <array>

namespace oneshot {

namespace {

using Request = bool Settings::*;
constexpr std::array<Request, 3> requests{&Settings::topUp, &Settings::resetStats, &Settings::calibrate};

struct Handled {
    std::array<bool, requests.size()> stillInFile{};
    bool warned = false;
};

Handled& handled() {
    static Handled h;
    return h;
}

std::size_t indexOf(Request request) {
    for (std::size_t i = 0; i < requests.size(); ++i)
        if (requests[i] == request) return i;
    return 0;
}

} // namespace

void hideHandled(Settings& cfg) {
    auto& h = handled();
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (!h.stillInFile[i]) continue;
        if (cfg.*requests[i])
            cfg.*requests[i] = false;
        else
            h.stillInFile[i] = false; // the file shows it cleared: a new request counts again
    }
}

void clear(Settings& cfg, bool Settings::*request) {
    // The tick's own record is cleared first, so that a later write in the same tick keeps it clear.
    cfg.*request = false;
    auto& h = handled();
    if (writeConfig(cfg) || gPurged) {
        h.warned = false;
        return;
    }
    h.stillInFile[indexOf(request)] = true;
    if (!h.warned)
        log("⚠️ " + gConfigPath +
            " could not be rewritten — a request it holds is handled once and then ignored "
            "until the file shows it cleared");
    h.warned = true;
}

} // namespace oneshot
