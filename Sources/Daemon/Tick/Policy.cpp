/*
 * Turns the tick's readings and memories into decisions, each a function of its arguments alone:
 * band, heat pause, at-limit memory, top-up step, charge state, light and summary line. Nothing
 * here reads or writes global state. Hysteresis comes from the caller passing earlier results back
 * in as stored, wasPaused and current.
 */
#include "Policy.hpp"

#include "Constants.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace policy {

namespace {
using namespace constants;
constexpr double secondsPerHour = 3600.0;
} // namespace

// The limit is clamped to 20...100. An explicit floor wins; otherwise the hysteresis, kept within
// 1...20, is taken below upper but not below 20. The final min keeps lower under upper: limit 75
// with hysteresis 5 gives 75/70, limit 20 gives 20/19, and a floor of 90 under limit 80 becomes
// 79.
Band bounds(int64_t limit, int64_t cliLower, int64_t hysteresis) {
    const int64_t upper = std::clamp(limit, lowestLimit, highestLimit);
    int64_t lower = 0;
    if (cliLower >= 0) {
        lower = cliLower;
    } else {
        const int64_t h = hysteresis >= 1 ? std::min(hysteresis, widestHysteresis) : 1;
        lower = std::max(upper - h, lowestLimit);
    }
    lower = std::min(lower, upper - 1);
    return {static_cast<int>(upper), static_cast<int>(lower)};
}

// Between the release point and the limit the previous answer stands. With a limit of 40, 41
// pauses, 36.5 resumes and 38 repeats wasPaused.
bool heatPaused(bool thermal, bool plugged, std::optional<double> temp, int64_t thermalLimit,
                bool wasPaused) {
    if (!thermal || !plugged || !temp) return false;
    const auto limit = static_cast<double>(thermalLimit);
    if (*temp >= limit) return true;
    if (*temp < limit - heatReleaseC) return false;
    return wasPaused;
}

bool atLimit(bool settingsChanged, bool enabled, int pct, Band band, std::optional<bool> stored) {
    if (settingsChanged || !enabled) return false;
    if (pct >= band.upper) return true;
    if (pct <= band.lower) return false;
    return stored.value_or(true);
}

// A request without a start time starts now. It expires when hours is at least 1 and more than
// hours×3600 s have passed; 2 h ends after 7201 s. Expiry is reported ahead of unplugging when
// both apply.
TopUpStep topUp(const TopUpInputs& in) {
    if (!in.requested || in.calibrating) return {false, 0, TopUpEnd::none};
    const double since = in.since == 0 ? in.now : in.since;
    const bool expired = in.hours >= 1 && in.now - since > static_cast<double>(in.hours) * secondsPerHour;
    if (in.adapter && !expired) return {true, since, TopUpEnd::none};
    return {false, 0, expired ? TopUpEnd::expired : TopUpEnd::unplugged};
}

bool dischargeWanted(bool setting, bool supported, bool broken, bool topUpActive) {
    return setting && supported && !broken && !topUpActive;
}

bool isFullWake(std::optional<uint32_t> capabilities) {
    return !capabilities || (*capabilities & capabilityGraphics) != 0;
}

std::optional<std::string_view> dischargeRearmReason(bool settingsChanged, std::optional<bool> adapterFromKey,
                                                     bool lastPlugged) {
    if (settingsChanged) return "settings changed";
    const bool unplugged = adapterFromKey ? !*adapterFromKey : !lastPlugged;
    if (unplugged) return "adapter unplugged";
    return std::nullopt;
}

// Order matters: heat holds even during calibration, and calibration overrides the band. With band
// 80/75, a running discharge that falls to 80 holds rather than allows, 78 holds only if atLimit,
// and 75 allows.
ChargeState decide(const DecisionInputs& in) {
    if (!in.enabled && !in.cal) return ChargeState::allow;
    if (in.hot) return ChargeState::hold;
    if (in.cal) {
        if (in.cal->charge) return ChargeState::allow;
        if (in.pct <= in.cal->target) return ChargeState::hold;
        const bool canCut = in.dischargeSupported && !in.dischargeBroken && in.adapter;
        return canCut ? ChargeState::discharge : ChargeState::allow;
    }
    if (!in.adapter) return ChargeState::allow;
    const bool above = in.discharge && in.pct > in.band.upper;
    if (in.current == ChargeState::discharge) return above ? ChargeState::discharge : ChargeState::hold;
    if (!in.plugged) return ChargeState::allow;
    if (in.pct <= in.band.lower) return ChargeState::allow;
    if (in.pct >= in.band.upper) return above ? ChargeState::discharge : ChargeState::hold;
    return in.atLimit ? ChargeState::hold : ChargeState::allow;
}

LedMode lightMode(bool ledSetting, bool adapter, ChargeState state, bool enabled, std::optional<CalDrive> cal,
                  int pct, int upper) {
    if (!ledSetting || !adapter) return LedMode::system;
    switch (state) {
    case ChargeState::hold:
        return LedMode::green;
    case ChargeState::discharge:
        return LedMode::blink;
    case ChargeState::allow:
        break;
    }
    // While allowing, the light blinks only when charging toward a target still above pct;
    // otherwise it is orange.
    const int64_t target = cal ? cal->target : upper;
    return (enabled || cal) && pct < target ? LedMode::blink : LedMode::orange;
}

std::string summaryLine(const SummaryInputs& in) {
    std::string line = "cap ";
    line += in.enabled ? std::to_string(in.upper) + "%" : "off";
    if (in.topUp) line += "(TopUp)";
    if (in.discharge) line += "+discharge";
    if (in.hot) line += "+HOT";
    if (in.cal) {
        line += "  cal=";
        line += in.calPhase;
        line += "→" + std::to_string(in.cal->target) + "%";
    }
    line += "  batt " + std::to_string(in.pct) + "%  ";
    if (in.temp) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f°C", *in.temp);
        line += text;
    } else {
        line += "?";
    }
    line += "  ";
    line += in.plugged ? "ac" : "battery";
    line += "  state=";
    line += name(in.state);
    line += "  LED=";
    line += name(in.mode);
    return line;
}

// Minutes are clamped to max/60 first, so the multiplication cannot overflow in either direction.
int64_t soakSeconds(int64_t minutes) {
    constexpr int64_t perMinute = 60;
    constexpr int64_t most = std::numeric_limits<int64_t>::max() / perMinute;
    return std::clamp(minutes, -most, most) * perMinute;
}

} // namespace policy
