#pragma once

#include <chrono>
#include <cstddef>

// The simulated Mac's numbers, with where they come from.
namespace macsim::limits {

using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

// Battery and charger. A 3-cell pack: about 11.1 V empty, 13.1 V full; the
// charger feeds at most half the design capacity per hour and tapers from 80 %.
inline constexpr double emptyMV = 11100;
inline constexpr double fullMV = 13100;
inline constexpr double ohms = 0.08; // internal resistance, as mV per mA
inline constexpr double chargeRateC = 0.5;
inline constexpr double taperFromPercent = 80;
inline constexpr double taperFloorMA = 200;   // still "charging" until the gauge says full
inline constexpr double defaultLoadMA = 1200; // a laptop at light work: about 5 h on battery
inline constexpr Seconds settleTime = 1s;     // the current settles within a few seconds
inline constexpr Seconds physicsStep = 1s;
inline constexpr int maxStepsPerAdvance = 20000; // a long jump is taken in coarser steps
inline constexpr int nativeBandWidth = 5;        // macOS charges again below its limit minus this
inline constexpr double defaultTempC = 30;

// Controller and OS.
inline constexpr uint8_t noAdapter = 255; // first byte of "AC-W"
inline constexpr int capabilitiesFull = 15;
inline constexpr int capabilitiesDark = 9;
inline constexpr Seconds sleepAckTimeout = 30s;    // macOS waits this long for an acknowledgement
inline constexpr auto minimumRealAckWait = 2000ms; // however fast the clock runs
inline constexpr auto stopConfirmWait = 1000ms;    // a stopped client shows it within this
inline constexpr Seconds adapterFlapPeriod = 20s;
inline constexpr Seconds driftDelay = 3s; // firmware puts a drifting key back after this
inline constexpr std::size_t writeLogLimit = 20000;
inline constexpr std::size_t nativeCallLogLimit = 20000; // calls on macOS's own limit kept for `calls`
inline constexpr int healthPercent = 96; // full-charge capacity of a young battery, of its design capacity
inline constexpr double latestWakeDate = 1e11;     // about the year 5000: beyond any wake anyone schedules
inline constexpr std::size_t maxPrefsDomains = 32; // a client cannot grow the preferences without bound
inline constexpr std::size_t maxPrefsKeys = 256;
inline constexpr std::size_t maxScheduledWakes = 64; // nor the scheduled wakes

// Socket and process.
inline constexpr std::size_t maxPendingOutput = 4 << 20; // a client this far behind is gone
inline constexpr auto persistEvery = 1s;                 // the state file is rewritten at most this often
inline constexpr auto sleepReplyWait = 600s;             // the control command's wait for a sleep to happen
inline constexpr double anchorLimitNs = 4e18; // a carried-over clock stays inside 64-bit nanoseconds
inline constexpr std::size_t maxRequestLine = 64 * 1024;
inline constexpr int maxClients = 64;
inline constexpr std::size_t maxOpenedPanes = 1024; // settings panes and applications a client opened, kept
inline constexpr std::size_t maxUserClients = 1024; // controller connections open at once
inline constexpr auto loopPeriod = 20ms;            // physics and events are at most this late
inline constexpr double maxSpeed = 1e5;
inline constexpr Seconds longestResume = 365 * 24h; // a resume for a span: a year at most
inline constexpr auto daemonStopWait = 10s; // launched daemons get this long to hand back before the Mac goes

// A program's argument list, from an administrator prompt or a launch definition.
inline constexpr std::size_t maxProgramArguments = 64;

} // namespace macsim::limits
