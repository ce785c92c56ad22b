#pragma once

#include "Daemon/Gate/ChargeState.hpp"
#include "Daemon/Tick/CalDrive.hpp"
#include "Platform/Clock.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The decisions of the policy on macOS's own limit, as functions of values.
// macOS can only be told a limit: it decides itself when to charge, takes 80
// to 100 in steps of 5 through its client, and may ignore what it is told.
namespace native {

using WallTime = platform::clock::WallTime;

// A target of 100: macOS's limit off.
inline constexpr int off = 100;

// "off" for 100, else the percentage with its sign ("85%").
std::string limitText(int64_t percent);

// The user's own macOS limit from the client's answers (`limit` is asked only
// when `enabled` is 1): 100 when it is off; nothing when unreadable.
std::optional<int> userLimit(int enabled, int limit);

// What macOS gets back when Tovrin leaves: the user's limit when the client
// can take it, else off.
int handBackValue(int64_t before);

struct TargetInputs {
    int pct = 0;
    int upper = 80;     // the clamped limit, 100 during a top-up
    int64_t limit = 80; // the configured limit as written
    bool topUp = false;
    bool adapter = false;
    bool discharge = false; // the forced-discharge setting
    std::optional<CalDrive> cal{};
    bool hot = false;
    std::optional<int> holdAt{};  // the hold point kept from earlier ticks
    std::optional<int> hotAt{};   // the percentage frozen at the start of a heat pause
    std::optional<int> refused{}; // the highest target below 80 macOS would not hold
    bool offStepRefused = false;  // macOS would not hold a target off the client's steps
};
struct Target {
    int target = 80;
    std::optional<int> holdAt{}; // kept for the next tick
    std::optional<int> hotAt{};
    std::optional<int> floor{}; // 80 while the configured limit lies below what macOS holds here
    bool operator==(const Target&) const = default;
};
// The one limit to give macOS. Plugged in above the limit without forced
// discharge the battery is held where it is; a heat pause freezes the level
// reached; targets macOS refused are lifted to what it holds.
Target target(const TargetInputs& in);

// A target below 80 written through the preferences needs macOS's limit on
// first, unless the mirror ("bfG0") shows one of 1...80 in force. An
// unreadable mirror primes nothing.
bool shouldPrime(int target, std::optional<uint8_t> mirror);

struct StateInputs {
    std::optional<int64_t> currentMA{}; // positive while charging
    bool adapter = false;
    int target = 80;
    int pct = 0;
    ChargeState current = ChargeState::allow; // the state published last
};
// The state to publish, from what the battery current shows macOS doing.
ChargeState publishedState(const StateInputs& in);

// The start of the present attempt: time on battery never counts toward a
// refusal, so it moves with the clock while the adapter is out.
WallTime attemptStart(bool adapter, WallTime attemptAt, WallTime now);

// What verifying one target remembers between ticks.
struct Attempt {
    std::optional<int> heldTarget{}; // the target the mirror was last seen to hold
    WallTime attemptAt{};
    WallTime nudgedAt{};
    bool driftRewritten = false;
    bool overrideLogged = false;
    std::optional<bool> verified{}; // published as "gateVerified"
    std::optional<int> refused{};
    bool offStepRefused = false;
    bool operator==(const Attempt&) const = default;
};
enum class Resend {
    none,
    nudge, // the same target again, quietly
    again, // the target again after macOS moved away from it
};
struct Verdict {
    Attempt attempt;
    Resend resend = Resend::none;
    std::optional<std::string> line; // to log
};
// Judges whether macOS holds `target`, given the mirror's byte `held`.
// `chargeToFullUntil` reads the Battery menu's override; it is asked only
// when macOS let go of a target it held.
Verdict verify(const Attempt& attempt, int target, int held, WallTime now,
               const std::function<std::optional<WallTime>()>& chargeToFullUntil);

// A date as macOS prints one by default: "2026-01-31 18:00:00 +0000".
std::string dateText(WallTime date);

} // namespace native
