#include "ChargeState.hpp"

std::string_view name(ChargeState state) {
    switch (state) {
    case ChargeState::allow: return "allow";
    case ChargeState::hold: return "hold";
    case ChargeState::discharge: return "discharge";
    }
    return "allow";
}

std::optional<ChargeState> chargeStateNamed(std::string_view text) {
    for (auto state : {ChargeState::allow, ChargeState::hold, ChargeState::discharge})
        if (name(state) == text) return state;
    return std::nullopt;
}
