#include "ChargeState.hpp"

#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Daemon/Tick/PowerState.hpp"

#include <string>

std::string_view name(ChargeState state) {
    switch (state) {
    case ChargeState::allow:
        return "allow";
    case ChargeState::hold:
        return "hold";
    case ChargeState::discharge:
        return "discharge";
    }
    return "allow";
}

std::optional<ChargeState> chargeStateNamed(std::string_view text) {
    for (auto state : {ChargeState::allow, ChargeState::hold, ChargeState::discharge})
        if (name(state) == text) return state;
    return std::nullopt;
}

bool applyState(ChargeState state) {
    if (state == gState || !gGate) return true;
    const ChargeGate& gate = *gGate;
    const bool cutKey = gate.adapterCut != ChargeGate::AdapterCut::none;
    // Without a cut key there is no cut to write, and nothing failed; a
    // refused write of what the key already reads did no harm either.
    auto cut = [&](bool on) { return !cutKey || gate.setAdapterCut(on) || gate.adapterIsCut() == on; };
    bool written = false;
    switch (state) {
    case ChargeState::allow:
        written = cut(false);
        written = gate.setCharging(false) && written;
        break;
    case ChargeState::hold:
        written = cut(false);
        written = gate.setCharging(true) && written;
        break;
    case ChargeState::discharge:
        // Once charging is stopped the discharge counts: a cut that does not
        // take is the upkeep's to rewrite and give up on for a hold. Left in
        // the state before, an allow would let the battery charge past the limit.
        written = gate.setCharging(true);
        gate.setAdapterCut(true);
        break;
    }
    if (!written) {
        // A controller that is gone says so itself (the link); a refusal is said here, once.
        if (!gApplyFailed && smc::answering()) {
            log("⚠️ could not apply state " + std::string(name(state)) +
                ": the controller refused a write — trying again at every tick");
            gApplyFailed = true;
        }
        return false;
    }
    gApplyFailed = false;
    gState = state;
    gHoldSince.reset();
    gCutSince.reset();
    gCutRewrites = 0;
    gDriftLogged = false;
    gStrayCutLogged = false;
    gGateReclosed = false;
    log("→ state: " + std::string(name(state)));
    return true;
}

bool isProtecting() {
    return (gState == ChargeState::hold || gState == ChargeState::discharge) && adapterPresent(gLastPlugged);
}
