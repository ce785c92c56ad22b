#pragma once

#include "Platform/Clock.hpp"
#include "Shared/Build/Version.hpp"

#include <chrono>
#include <cstdint>
#include <string_view>

// The charge service's fixed values, with their units, in one place.
namespace constants {

using namespace std::chrono_literals;
using Seconds = platform::clock::Seconds;

inline constexpr std::string_view daemonVersion = Build::version;

// Paths as the Mac knows them; they resolve under the system root when opened.
inline constexpr std::string_view dataDir = "/Library/Application Support/Tovrin";
inline constexpr std::string_view defaultConfigPath = "/Library/Application Support/Tovrin/config.json";
inline constexpr std::string_view statusPath = "/Library/Application Support/Tovrin/status.json";
inline constexpr std::string_view statsPath = "/Library/Application Support/Tovrin/stats.json";
inline constexpr std::string_view historyDir = "/Library/Application Support/Tovrin/history";
inline constexpr std::string_view calibrationPath = "/Library/Application Support/Tovrin/calibration.json";
// Where this executable sits inside the application bundle.
inline constexpr std::string_view executableSuffix = "/Contents/MacOS/tovrin-daemon";

// "ACLC" values: who drives the MagSafe light, and its colours.
inline constexpr uint8_t LED_SYSTEM = 0;
inline constexpr uint8_t LED_OFF = 1;
inline constexpr uint8_t LED_GREEN = 3;
inline constexpr uint8_t LED_ORANGE = 4;

// The blink: a step timer of this period; a half-period below the floor is taken as the floor.
inline constexpr Seconds blinkStepPeriod = 0.5s;
inline constexpr double shortestBlinkSeconds = 0.3;

// Timers of the run loop.
inline constexpr Seconds heartbeat = 12s;     // every event source also ends in a tick; this catches the rest
inline constexpr Seconds statsInterval = 20s; // protected-time accounting
inline constexpr Seconds statsStepLimit = 60s; // one stats tick adds no more, whatever the gap (sleep)

// status.json: an unchanged state is written again after this, so that its
// time stamp shows a live service (the application calls one older than 60 s stopped).
inline constexpr Seconds statusRepublish = 15s;

// The charge band: limits outside 20...100 % are clamped; the floor sits at
// most 20 points below the limit.
inline constexpr int64_t lowestLimit = 20;
inline constexpr int64_t highestLimit = 100;
inline constexpr int64_t widestHysteresis = 20;
inline constexpr double heatReleaseC = 3.0; // charging resumes this far below the heat limit

// Gate verification after a write: how long the controller gets to show it took.
inline constexpr Seconds gateSuccessGrace = 15s;
inline constexpr Seconds gateFailureGrace = 120s;
inline constexpr int dischargeFloorMA = -100; // a cut adapter shows at least this much drain
inline constexpr Seconds dischargeFailureGrace = 60s;

// The launch daemon's label: launchd runs one service of that name.
inline constexpr std::string_view launchdLabel = "com.tovrin.daemon";

// Sleep and wake.
inline constexpr uint32_t capabilityGraphics = 2; // full-wake bit of "System Capabilities"
inline constexpr std::string_view wakeEventID = "com.tovrin.daemon";
inline constexpr std::string_view wakeEventType = "wake";
inline constexpr Seconds sleepPendingLimit = 30s;
// Minutes until a scheduled wake that stops a charge begun before sleep: an
// estimate, bounded so that the wake neither comes at once nor too late.
inline constexpr int chargeEstimateWithoutData = 20;
inline constexpr int shortestChargeEstimate = 5;
inline constexpr int longestChargeEstimate = 45;

// History lines: after a line, the next waits this long unless the state or
// the adapter changed, then comes for a new percentage or a move of the
// battery's temperature, and at the latest after the longest gap.
inline constexpr Seconds historyQuietSpan = 55s;
inline constexpr double historyTempStepC = 0.5;
inline constexpr Seconds historyLongestGap = 300s;

// Calibration: a phase whose condition is not met within this has stalled;
// one tick banks at most this much soak (a gap beyond it was not watched); a
// forced discharge never heads below this floor, whatever config.json says.
inline constexpr Seconds calStall = 259200s; // 3 days
inline constexpr Seconds soakStepLimit = 120s;
inline constexpr int64_t lowestDrainFloor = 10;

// Application presence: how long the bundle may be missing before the service goes dormant.
inline constexpr Seconds appGraceSeconds = 600s;

// The battery counts as taking charge above this current; below it the gauge's noise.
inline constexpr int chargingCurrentMA = 100;

// macOS's own limit. It takes a while to act on a new limit and may ignore or
// replace it; all of these run in plugged-in time from the last write.
inline constexpr int nativeLowestStep = 80;          // the smart-charge client's lowest value
inline constexpr int nativeRestingBand = 5;          // macOS charges again this far below its limit
inline constexpr Seconds nativeSettle = 30s;         // before a drifted limit is written again
inline constexpr Seconds nativeNudge = 90s;          // re-send while a new limit is not confirmed
inline constexpr Seconds nativeRefusal = 600s;       // a limit never held this long is refused
inline constexpr Seconds nativeBeforePatience = 60s; // reading the user's own limit before giving up
// The battery current that tells the published state: above the first it
// charges; at or below the second macOS is holding or has not begun.
inline constexpr int nativeChargingMA = 150;
inline constexpr int nativeStillMA = 50;

// Patient detection on a locked macOS: macOS may need a while after boot
// before its own charge limit reports support.
inline constexpr Seconds recentBoot = 300s;
inline constexpr Seconds patientWaitAfterBoot = 3s;
inline constexpr Seconds patientWaitLater = 1s;
inline constexpr int patientExtraAsksAfterBoot = 18; // with the first three, about 60 s

// The message service.
inline constexpr std::string_view logDir = "/Library/Logs/Tovrin";
inline constexpr Seconds restartDelay = 300ms;  // lets the reply leave before the process ends
inline constexpr Seconds releaseTakeBack = 30s; // a removal that has not happened by then did not happen

// Command-line numbers are percentages; anything beyond this acts as its bound.
inline constexpr long long cliNumberBound = 1000;

} // namespace constants
