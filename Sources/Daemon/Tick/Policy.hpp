#pragma once

#include "CalDrive.hpp"
#include "Daemon/Gate/ChargeState.hpp"
#include "Daemon/Light/LedMode.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The charge policy's decisions, as functions of values. The tick gathers the
// readings and memories, calls these, and enforces the result.
namespace policy {

// The resting band: charging stops at upper and resumes at lower.
struct Band {
    int upper = 80;
    int lower = 75;
    bool operator==(const Band&) const = default;
};

// `cliLower` below 0 means the floor is derived from the hysteresis.
Band bounds(int64_t limit, int64_t cliLower, int64_t hysteresis);

// The band while a top-up runs.
inline constexpr Band topUpBand{100, 99};

// Charging pauses at `thermalLimit` and resumes 3 °C below it; only on AC.
bool heatPaused(bool thermal, bool plugged, std::optional<double> temp, int64_t thermalLimit, bool wasPaused);

// Whether the battery has reached the top of the band and waits for the
// floor. A settings change or a disabled limiter forgets it; inside the band
// an unknown memory counts as reached, so a restart mid-band does not charge.
bool atLimit(bool settingsChanged, bool enabled, int pct, Band band, std::optional<bool> stored);

// The top-up request carried one tick further.
struct TopUpInputs {
    bool requested = false; // setting "topUp"
    bool calibrating = false;
    bool adapter = false;
    int64_t hours = 0; // 0 or less: no time limit
    double since = 0;  // seconds since 1970; 0 = no top-up running
    double now = 0;    // seconds since 1970
};
enum class TopUpEnd { none, expired, unplugged };
struct TopUpStep {
    bool active = false;           // charge to 100 % in this tick
    double since = 0;              // the new start time
    TopUpEnd end = TopUpEnd::none; // the request ends and is cleared
    bool operator==(const TopUpStep&) const = default;
};
TopUpStep topUp(const TopUpInputs& in);

// Forced discharge wanted by the settings before the wake kind is known.
bool dischargeWanted(bool setting, bool supported, bool broken, bool topUpActive);

// The graphics bit of "System Capabilities"; an unreadable value counts as a
// full wake.
bool isFullWake(std::optional<uint32_t> capabilities);

// Why a forced discharge given up earlier may be tried again, if it may.
// `adapterFromKey` is the adapter reading of "AC-W", nothing when unreadable.
std::optional<std::string_view> dischargeRearmReason(bool settingsChanged, std::optional<bool> adapterFromKey,
                                                     bool lastPlugged);

struct DecisionInputs {
    bool enabled = true;
    std::optional<CalDrive> cal{};
    bool hot = false;
    int pct = 0;
    bool plugged = false;   // macOS reports AC power
    bool adapter = false;   // an adapter is connected
    bool discharge = false; // forced discharge wanted, after the wake check
    bool dischargeSupported = false;
    bool dischargeBroken = false;
    Band band;
    bool atLimit = false;
    ChargeState current = ChargeState::allow;
};
// The state to enforce on the controller mechanisms.
ChargeState decide(const DecisionInputs& in);

// `upper` is the band in force (100 during a top-up).
LedMode lightMode(bool ledSetting, bool adapter, ChargeState state, bool enabled, std::optional<CalDrive> cal,
                  int pct, int upper);

struct SummaryInputs {
    int upper = 80; // the band in force (100 during a top-up)
    bool enabled = true;
    bool topUp = false;
    bool discharge = false; // wanted, before the wake check
    bool hot = false;
    std::optional<CalDrive> cal{};
    std::string_view calPhase{}; // the phase name while calibrating
    int pct = 0;
    std::optional<double> temp{};
    bool plugged = false;
    ChargeState state = ChargeState::allow;
    LedMode mode = LedMode::system;
};
// The one-line summary the tick logs whenever it changes.
std::string summaryLine(const SummaryInputs& in);

// The calibration soak in seconds, bounded so that a huge setting cannot overflow.
int64_t soakSeconds(int64_t minutes);

} // namespace policy
