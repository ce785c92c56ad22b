/*
 * Turns a parsed status object into a StatusMirror, reading each field only if its JSON type
 * matches and otherwise using a default. mirrorStatus first checks freshness: the result picks the
 * state word, gates gateVerified, and together with `installed` gates the service identity.
 * Readings and "cal" are copied whether fresh or not, so a stopped service's last values stay.
 * mirroredCalibrate is separate and keeps the user's calibrate choice for a short hold after Start
 * or Stop.
 */
#include "Logic/Service/StatusMirror.hpp"

#include "Logic/Service/JsonValues.hpp"

#include <cmath>

namespace app {
namespace {

bool boolOr(const nlohmann::json& status, const char* key, bool fallback) {
    const auto& v = member(status, key);
    return v.is_boolean() ? v.get<bool>() : fallback;
}

std::optional<std::string> text(const nlohmann::json& status, const char* key) {
    const auto& v = member(status, key);
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

std::optional<double> finiteNumber(const nlohmann::json& status, const char* key) {
    const auto v = number(member(status, key));
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::vector<std::string> strings(const nlohmann::json& value) {
    std::vector<std::string> list;
    if (!value.is_array()) return list;
    for (const auto& element : value) {
        // A single non-string element empties the whole list, so a partly malformed smcKeys shows
        // as no keys rather than a truncated list.
        if (!element.is_string()) return {};
        list.push_back(element.get<std::string>());
    }
    return list;
}

StatusReadings readings(const nlohmann::json& status) {
    StatusReadings r;
    r.pct = truncatedInt(member(status, "pct")).value_or(0);
    r.plugged = boolOr(status, "plugged", false);
    r.hot = boolOr(status, "hot", false);
    r.temp = finiteNumber(status, "temp");
    r.topUp = boolOr(status, "topUp", false);
    r.protectedSeconds = finiteNumber(status, "protectedSeconds").value_or(0);
    r.since = finiteNumber(status, "since");
    // Both support flags default to true, so a status that omits them does not mark the feature
    // unsupported.
    r.ledSupported = boolOr(status, "ledSupported", true);
    r.dischargeSupported = boolOr(status, "dischargeSupported", true);
    r.dischargeFailed = boolOr(status, "dischargeFailed", false);
    r.smcKeys = strings(member(status, "smcKeys"));
    r.chargeMode = text(status, "chargeMode");
    // A floor with a fraction is not a floor the service writes.
    if (const auto& floor = member(status, "nativeFloor");
        floor.is_number_integer() || floor.is_number_unsigned())
        r.nativeFloor = truncatedInt(floor);
    return r;
}

} // namespace

bool statusIsFresh(const nlohmann::json& status, double now) {
    const auto ts = finiteNumber(status, "ts");
    // fabs makes the window two-sided: with now 1000, a ts of 940 or 1060 is fresh and 1061 is
    // not; a missing or non-finite ts is never fresh.
    return ts && std::fabs(now - *ts) <= statusFreshSeconds;
}

StatusMirror mirrorStatus(const nlohmann::json& status, double now, bool installed) {
    StatusMirror m;
    const bool fresh = statusIsFresh(status, now);
    m.state = fresh ? text(status, "state").value_or("unknown") : "stale";
    m.readings = readings(status);
    if (fresh) {
        if (const auto& v = member(status, "gateVerified"); v.is_boolean()) m.gateVerified = v.get<bool>();
    }
    // Tests the state word, not `fresh`, so a fresh status whose own "state" is "stale" also hides
    // the identity.
    if (m.state != "stale" && installed) {
        m.identity.daemonVersion = text(status, "daemonVersion");
        m.identity.startedAt = finiteNumber(status, "startedAt");
        m.identity.daemonPath = text(status, "daemonPath");
    }
    if (const auto& cal = member(status, "cal"); cal.is_object()) m.cal = cal;
    return m;
}

bool mirroredCalibrate(bool current, std::optional<double> askedAt, double now, bool calibrationRunning) {
    // Example: askedAt 100 and now 107 keep `current`; at now 109, or with no askedAt, the
    // published phase decides.
    if (askedAt && now - *askedAt <= calibrateHoldSeconds) return current;
    return calibrationRunning;
}

} // namespace app
