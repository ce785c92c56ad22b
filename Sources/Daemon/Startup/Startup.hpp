#pragma once

#include "Daemon/Gate/ChargeState.hpp"
#include "Daemon/Gate/SMCGate.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The values that depend on the moment and place of start: start time, the
// statistics epoch, this executable's path.
void initialiseProcessState();

// This executable's path with symbolic links resolved; empty when unknown.
std::string ownExecutablePath();

// The state the controller holds now, so a restarted service carries on from it.
ChargeState presentState(const std::optional<ChargeGate>& gate);

// The keys published as readable: the gate's own, then the light, the adapter,
// the temperature and, on macOS's own limit, its mirror.
std::vector<std::string> probedKeys(const std::optional<ChargeGate>& gate,
                                    const std::function<bool(std::string_view)>& readable);

struct StartLineFacts {
    std::string configPath;
    std::optional<ChargeGate> gate; // nothing on a locked system
    long long macOSMajor = 0;
    bool led = false;
    std::string historyDir;
    ChargeState state = ChargeState::allow;
};
std::string startLine(const StartLineFacts& facts);

// The application bundle to watch: the "--app" option, or on macOS's own limit
// the bundle this executable sits in.
std::optional<std::string> bundleToWatch(const std::optional<std::string>& appOption, bool nativeLimit,
                                         std::string_view daemonPath);

// The charge service from its root check to the end of its run loop; the exit status.
int runService();
