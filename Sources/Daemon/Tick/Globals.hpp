#pragma once

#include "Constants.hpp"
#include "Daemon/Calibration/CalibrationState.hpp"
#include "Daemon/Files/ConfigWatch.hpp"
#include "Daemon/Gate/ChargeState.hpp"
#include "Daemon/Gate/SMCGate.hpp"
#include "Daemon/History/HistoryLine.hpp"
#include "Daemon/Light/BlinkTimer.hpp"
#include "Daemon/Light/LedMode.hpp"
#include "Platform/Clock.hpp"
#include "Shared/SMC/SMCKeys.hpp" // gConn, the controller connection

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The charge service's process-wide state. The service is single-threaded:
// everything here is read and written on the loop's thread (or before the loop
// starts), so nothing needs a lock. Values that depend on the moment of start
// (start time, stats epoch, own path) are set by the start-up, not here.

using WallTime = platform::clock::WallTime;
// "Never": old enough that every age test passes, near enough that arithmetic on it cannot overflow.
inline constexpr WallTime distantPast{};

inline double daemonStartedAt = 0; // seconds since 1970
inline ChargeState gState = ChargeState::allow;

// Controller and gate.
inline std::optional<ChargeGate> gGate;
inline int gFirmwareUpper = 80; // percent; every tick replaces both before a write
inline int gFirmwareLower = 75;
inline bool gLedSupported = false;
inline std::vector<std::string> gProbedKeys;
inline bool dischargeSupported = false;
inline bool gSystemLocked = false;
inline bool gControllerLost = false; // said once, until the controller answers again
inline bool gApplyFailed = false;    // a state's writes failed; said once until one succeeds

// MagSafe light.
inline LedMode gMode = LedMode::system; // chosen by the last tick
inline std::optional<uint8_t> gLastLed;
inline bool gLedDriftLogged = false;
inline double gBlinkSeconds = 2.0;
inline bool gBlinkOn = false;
inline WallTime gLastBlink = distantPast;
inline std::unique_ptr<BlinkTimer> gBlinkTimer; // exists only while blinking

// The tick.
inline int gLastPct = 0;
inline bool gLastPlugged = false;
inline double gTopUpSince = 0; // seconds since 1970; 0 = none
inline std::optional<bool> gAtLimit;
inline int gLastLimit = -1;
inline bool gLastEnabled = true;
inline bool gLastDischarge = false;
inline std::string gLastDesc;
inline bool gThermalPaused = false;
inline bool gDarkWakeLogged = false;

// Upkeep and verification.
struct FirmwareBand {
    int upper = 0;
    int lower = 0;
    bool operator==(const FirmwareBand&) const = default;
};
inline std::optional<bool> gGateVerified;
inline std::optional<WallTime> gHoldSince;
inline std::optional<WallTime> gCutSince;
inline std::optional<FirmwareBand> gFirmwareArmed;
inline int gCutRewrites = 0;
inline bool gDriftLogged = false;
inline bool gStrayCutLogged = false; // an adapter cut found set that the state does not want
inline bool gGateReclosed = false;   // this tick found the gate open in a hold and closed it again
inline bool gDischargeBroken = false;

// macOS's own limit (percentages; 100 = macOS's limit off).
inline std::optional<int64_t> gNativeBefore; // the user's own limit before Tovrin took over; in stats.json
inline std::optional<WallTime> gNativeBeforeSince; // when reading it first failed
inline std::optional<int> gNativeWritten;          // the target last written; nothing after a hand-back
inline bool gNativeIdle = false;                   // handed back while the limiter is off
inline std::optional<int> gNativeHeldTarget;       // the target the mirror was last seen to hold
inline WallTime gNativeAttemptAt =
    distantPast;                               // start of the attempt to make macOS hold it (plugged-in time)
inline WallTime gNativeNudgedAt = distantPast; // its last quiet re-send
inline std::optional<int> gNativeRefused;      // the highest target below 80 macOS would not hold
inline bool gNativeOffStepRefused = false;     // macOS would not hold a target off the client's steps
inline std::optional<int> gNativeFloor;        // 80 while the configured limit lies below what macOS holds
inline std::optional<int> gNativeHoldAt;       // where a battery plugged in above the limit is held
inline std::optional<int> gNativeHotAt;        // the percentage frozen by a heat pause
inline bool gNativeNoMirrorLogged = false;
inline bool gNativeDriftRewritten = false;
inline bool gNativeOverrideLogged = false;

// Files.
inline std::string gLastStatus;
inline WallTime gLastStatusTime = distantPast;
inline std::string gDaemonPath; // own executable, links resolved; empty when unknown
inline double gProtectedSeconds = 0;
inline double gStatsSince = 0; // seconds since 1970
inline WallTime gLastStatsTick = distantPast;
inline bool gPurged = false;
inline std::unique_ptr<ConfigWatch> gConfigSource; // nothing while no watch is armed

// Calibration: the run in progress and the runs recorded.
inline CalibrationState gCal;

// History.
inline std::optional<history::LastSample> gLastSample; // the last line of this process
inline WallTime gLastSampleTime = distantPast;
inline std::string gLastPruneDay;

// Command line.
inline std::string gConfigPath{constants::defaultConfigPath};
inline int gCliLimit = 80; // the limit while config.json is unreadable
inline int gCliLower = -1; // explicit band floor; -1 = derived
inline std::optional<std::string> gAppPath;
inline bool gProbeOnly = false;
inline bool gProbeJSON = false;
inline bool gSelfTest = false;
inline bool gPrintVersion = false;
inline bool gFwTest = false;

// Sleep and wake.
inline uint32_t gRootPort = 0;
inline std::optional<WallTime> gScheduledWake;
inline std::optional<WallTime> gSleepPendingSince;

// Application presence, release and restart.
inline std::optional<WallTime> gAppGoneSince;
inline bool gDormant = false;
inline bool gReleased = false;
inline int gReleaseToken = 0;
