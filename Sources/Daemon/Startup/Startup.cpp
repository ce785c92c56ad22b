/*
 * Brings the charge service up. runService checks for root, a single instance and the SMC
 * connection, then detects how charging can be gated. It hands back any state left by a locked
 * system or a leftover adapter cut. Next it installs signal and exit handling, logs a start line,
 * and starts the power, config, XPC and app watches and the timers. Finally it runs a first
 * evaluation and enters the loop. The helpers compute what it logs and publishes: the present
 * charge state, the readable keys and the start line.
 */
#include "Startup.hpp"

#include "Daemon/Calibration/Calibration.hpp"
#include "Daemon/Files/ConfigWatch.hpp"
#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Files/Settings.hpp"
#include "Daemon/Files/Stats.hpp"
#include "Daemon/Gate/RestoreOnExit.hpp"
#include "Daemon/History/HistoryRecorder.hpp"
#include "Daemon/Locked/LockedSystem.hpp"
#include "Daemon/Message/Listener.hpp"
#include "Daemon/Presence/AppPresence.hpp"
#include "Daemon/Tick/Constants.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Daemon/Tick/PowerEvents.hpp"
#include "Daemon/Tick/Tick.hpp"
#include "Platform/SingleInstance.hpp"
#include "Platform/SysRoot.hpp"
#include "ServiceLoop.hpp"
#include "Shared/Battery/SystemLock.hpp"
#include "Shared/SMC/SMC.hpp"
#include "ToolOutput.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Mechanism = ChargeGate::Mechanism;

constexpr std::size_t executablePathCapacity = 4096;
constexpr long long historyDaysWithoutConfig = 365;

void logEach(std::string_view prefix, const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        log(std::string(prefix) + line);
}

} // namespace

std::string ownExecutablePath() {
    char buffer[executablePathCapacity];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // A length that reaches the buffer size may be truncated and leaves no room for the
    // terminator, so it gives an empty path rather than a cut one.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
    buffer[length] = '\0';
    char resolved[PATH_MAX];
    return ::realpath(buffer, resolved) ? std::string(resolved) : std::string();
}

void initialiseProcessState() {
    auto now = platform::clock::now();
    daemonStartedAt = platform::clock::secondsSince1970(now);
    gStatsSince = daemonStartedAt;
    gLastStatsTick = now;
    gDaemonPath = ownExecutablePath();
}

ChargeState presentState(const std::optional<ChargeGate>& gate) {
    if (!gate) return ChargeState::allow;
    // A cut adapter is checked first, so a gate with the adapter cut and charging stopped reads as
    // discharge.
    if (gate->adapterIsCut()) return ChargeState::discharge;
    if (gate->chargingIsStopped()) return ChargeState::hold;
    return ChargeState::allow;
}

std::vector<std::string> probedKeys(const std::optional<ChargeGate>& gate,
                                    const std::function<bool(std::string_view)>& readable) {
    std::vector<std::string> candidates;
    // The gate's written keys come first, then the fixed ones. Only keys the callback accepts are
    // kept, in that order, and a key listed twice is kept twice.
    if (gate) candidates = gate->writtenKeys();
    for (auto key : {"ACLC", "AC-W", "TB0T"})
        candidates.emplace_back(key);
    if (gate && gate->mechanism == Mechanism::nativeLimit) candidates.emplace_back("bfG0");
    std::vector<std::string> keys;
    for (auto& key : candidates)
        if (readable(key)) keys.push_back(std::move(key));
    return keys;
}

std::string startLine(const StartLineFacts& f) {
    std::string charging, discharge = "off";
    // Without a gate the line says charging is only observed, and discharge stays "off".
    if (!f.gate) {
        charging = "nothing: macOS " + std::to_string(f.macOSMajor) +
                   " closed the keys Tovrin writes, observing only";
    } else {
        charging = displayName(f.gate->mechanism);
        if (f.gate->mechanism == Mechanism::nativeLimit)
            discharge = "macOS";
        else if (auto key = keyName(f.gate->adapterCut))
            discharge = *key;
    }
    return "tovrin-daemon started (event-driven) \u2014 config " + f.configPath + ". charging via " +
           charging + ", discharge " + discharge + ", LED " + (f.led ? "OK" : "off") + ", history " +
           f.historyDir + ", state=" + std::string(name(f.state));
}

std::optional<std::string> bundleToWatch(const std::optional<std::string>& appOption, bool nativeLimit,
                                         std::string_view daemonPath) {
    if (appOption) return appOption;
    // The suffix is stripped only on the native limit and only when the path ends with
    // executableSuffix. Otherwise no bundle is watched unless "--app" gave one.
    if (nativeLimit && daemonPath.ends_with(constants::executableSuffix))
        return std::string(daemonPath.substr(0, daemonPath.size() - constants::executableSuffix.size()));
    return std::nullopt;
}

int runService() {
    if (geteuid() != 0) {
        fatal("tovrin-daemon has to run as root (sudo).");
        return 1;
    }
    if (!platform::claimSingleInstance(constants::launchdLabel)) {
        fatal("tovrin-daemon is already running.");
        return 1;
    }
    if (smc::SMCOpen(gConn) != platform::kIOReturnSuccess) {
        // gConn is reset to 0 when opening fails.
        gConn = 0;
        fatal("Could not open AppleSMC.");
        return 1;
    }

    auto detection = ChargeGate::detect(true);
    if (auto* failure = std::get_if<GateFailure>(&detection)) {
        // A missing key ends the service with status 2. Any other detection failure keeps the
        // service running as a locked system with no gate, LED or discharge.
        if (failure->kind == GateFailure::Kind::noKey) {
            fatal(failure->message() + " [" + failure->detail() + "]");
            return 2;
        }
        gLedSupported = false;
        gGate.reset();
        gSystemLocked = true;
        dischargeSupported = false;
    } else {
        gGate = std::get<ChargeGate>(detection);
        // Discharge is possible through an adapter-cut key or through macOS's own limit.
        dischargeSupported =
            gGate->adapterCut != ChargeGate::AdapterCut::none || gGate->mechanism == Mechanism::nativeLimit;
        gLedSupported = readKey("ACLC").has_value();
    }
    bool native = gGate && gGate->mechanism == Mechanism::nativeLimit;

    gProbedKeys = probedKeys(gGate, [](std::string_view key) { return readKey(key).has_value(); });
    readStats();
    readCalibration();

    std::vector<std::string> handBacks;
    // At most one hand-back runs: the locked system's, or on the native limit the clearing of a
    // leftover adapter cut.
    if (gSystemLocked)
        handBacks = handBackLockedSystem();
    else if (native)
        handBacks = clearLeftoverAdapterCut();

    makeHistoryDirectory();
    auto config = readConfig(gConfigPath);
    // Without a readable config, historyDaysWithoutConfig is passed instead of the configured
    // history length.
    pruneHistory(config ? config->historyDays : historyDaysWithoutConfig);

    ServiceLoop::installSignalHandling(native);
    installExitHook();

    gState = presentState(gGate);
    auto repairs = LogFile::repairPermissions();
    log(startLine({gConfigPath, gGate, SystemLock::macOSMajor(), gLedSupported,
                   std::string(constants::historyDir), gState}));
    logEach("log permissions repaired: ", repairs);
    logEach("macOS " + std::to_string(SystemLock::macOSMajor()) + ": ", handBacks);

    PowerEvents::start(ServiceLoop::loop());
    watchConfig(ServiceLoop::loop(), [] { evaluate(); });
    startXPCListener(ServiceLoop::loop());

    // The bundle is settled before the presence check and the app watch start.
    gAppPath = bundleToWatch(gAppPath, native, gDaemonPath);
    checkAppPresence();
    watchApp();

    // The timers start after every watch is in place. evaluate runs once before the loop, so the
    // first decision does not wait for an event.
    ServiceLoop::startTimers();
    evaluate();
    return ServiceLoop::run();
}
