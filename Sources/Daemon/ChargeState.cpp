/*
 * Converts charge states to and from their names, and applies a new state through the global
 * charge gate, recording it in the shared globals. isProtecting reads gState, so it reflects a
 * change only after applyState has run.
 */
#include "ChargeState.hpp"

#include "Globals.hpp"
#include "LogFile.hpp"
#include "PowerState.hpp"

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
    // Reached only for a value outside the three enumerators, which then reads as allow.
    return "allow";
}

std::optional<ChargeState> chargeStateNamed(std::string_view text) {
    for (auto state : {ChargeState::allow, ChargeState::hold, ChargeState::discharge})
        if (name(state) == text) return state;
    return std::nullopt;
}

void applyState(ChargeState state) {
    // Asking for the current state does nothing, so the timers and counters below are cleared only
    // on an actual change. With no gate, the state is not recorded either.
    if (state == gState || !gGate) return;
    const ChargeGate& gate = *gGate;
    switch (state) {
    case ChargeState::allow:
        gate.setAdapterCut(false);
        gate.setCharging(false);
        break;
    case ChargeState::hold:
        gate.setAdapterCut(false);
        gate.setCharging(true);
        break;
    case ChargeState::discharge:
        gate.setCharging(true);
        gate.setAdapterCut(true);
        break;
    }
    gState = state;
    gHoldSince.reset();
    gCutSince.reset();
    gCutRewrites = 0;
    gDriftLogged = false;
    log("→ state: " + std::string(name(state)));
}

bool isProtecting() {
    return (gState == ChargeState::hold || gState == ChargeState::discharge) && adapterPresent(gLastPlugged);
}
