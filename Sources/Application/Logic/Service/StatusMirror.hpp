#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// What the application shows of status.json, the charge service's published
// state. A stopped service leaves its last readings on screen, marked "stale".
namespace app {

// Older than this, or this far ahead of the clock, the service counts as
// stopped: a clock set forward must not keep a dead service "running".
inline constexpr double statusFreshSeconds = 60.0;

struct StatusReadings {
    int pct = 0;
    bool plugged = false;
    bool hot = false;
    std::optional<double> temp;
    bool topUp = false;
    double protectedSeconds = 0;
    std::optional<double> since;
    bool ledSupported = true;
    bool dischargeSupported = true;
    bool dischargeFailed = false;
    std::vector<std::string> smcKeys;
    std::optional<std::string> chargeMode;
    std::optional<int> nativeFloor;

    friend bool operator==(const StatusReadings&, const StatusReadings&) = default;
};

// Who the running service is; known only while it publishes and is installed.
struct ServiceIdentity {
    std::optional<std::string> daemonVersion;
    std::optional<double> startedAt; // seconds since 1970
    std::optional<std::string> daemonPath;

    friend bool operator==(const ServiceIdentity&, const ServiceIdentity&) = default;
};

struct StatusMirror {
    std::string state; // the service's word, "unknown" or "stale"
    StatusReadings readings;
    std::optional<bool> gateVerified;
    ServiceIdentity identity;
    nlohmann::json cal = nlohmann::json::object(); // the "cal" object, for the calibration status
};

// Fresh: "ts" is a number no more than 60 s from `now` either way.
bool statusIsFresh(const nlohmann::json& status, double now);

// The mirror of a status.json object read at `now` (seconds since 1970).
// `installed`: the service counts as installed, the condition for its identity.
StatusMirror mirrorStatus(const nlohmann::json& status, double now, bool installed);

// Within this long of the user's Start or Stop, `calibrate` stays as the user set it.
inline constexpr double calibrateHoldSeconds = 8.0;

// The `calibrate` setting after a status read: the user's value within the
// hold, else whether the published calibration phase is running.
bool mirroredCalibrate(bool current, std::optional<double> askedAt, double now, bool calibrationRunning);

} // namespace app
