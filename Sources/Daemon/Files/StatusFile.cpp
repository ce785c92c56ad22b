/*
 * Publishes the service's state to status.json at the end of each policy tick. writeStatus gathers
 * service-wide facts from globals through currentFacts, reduces the tick and facts to a signature
 * of the fields whose change matters at once, and writes only when statusDue accepts that
 * signature and the time of the last write. The signature and time of the last write live in
 * globals between calls. statusObject builds the full object, with calObject adding the
 * calibration section.
 */
#include "StatusFile.hpp"

#include "Daemon/Tick/Constants.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "JsonFile.hpp"
#include "Stats.hpp"

#include <cmath>

using nlohmann::json;

namespace {

// The literal words, so the signature reads like the JSON values.
const char* text(bool value) {
    return value ? "true" : "false";
}

json calObject(const CalStatus& cal, const StatusTick& tick) {
    // A "runs" value that is not an array is published as an empty array.
    json object{{"phase", cal.phase}, {"runs", cal.runs.is_array() ? cal.runs : json::array()}};
    // While idle only the phase, the runs and any last failure are published; the timings and
    // targets appear only during a calibration.
    if (cal.phase != "idle") {
        object["startedAt"] = cal.startedAt;
        object["phaseSince"] = cal.phaseSince;
        object["soakBanked"] = wholeSeconds(cal.soakBanked);
        object["soakSeconds"] = tick.calSoakSeconds;
        object["drainTarget"] = tick.calDrainTarget;
    }
    if (cal.lastFailure)
        object["lastFailure"] = {{"reason", cal.lastFailure->reason}, {"phase", cal.lastFailure->phase}};
    return object;
}

} // namespace

std::string statusSignature(const StatusTick& tick, const ServiceFacts& facts) {
    // An unknown verification shows as "?", so a change from unknown to true or false alters the
    // signature.
    std::string verified = facts.gateVerified ? text(*facts.gateVerified) : "?";
    std::string parts[] = {
        std::string(name(tick.state)),
        std::to_string(tick.pct),
        text(tick.plugged),
        std::to_string(tick.upper),
        text(tick.enabled),
        text(tick.discharge),
        text(tick.hot),
        text(tick.topUp),
        facts.cal.phase,
        verified,
        std::to_string(facts.nativeFloor.value_or(0)),
    };
    std::string signature;
    // Parts are joined with '|' and no leading separator, for example
    // "hold|80|true|80|true|false|false|false|idle|?|0".
    for (const auto& part : parts) {
        if (!signature.empty()) signature += '|';
        signature += part;
    }
    return signature;
}

bool statusDue(const std::string& signature, platform::clock::WallTime now, const std::string& lastSignature,
               platform::clock::WallTime lastWrite) {
    if (signature != lastSignature) return true;
    auto age = now - lastWrite;
    return age < decltype(age)::zero() || age >= constants::statusRepublish;
}

json statusObject(const StatusTick& tick, const ServiceFacts& facts, double nowSince1970) {
    json object{
        {"state", name(tick.state)},
        {"pct", tick.pct},
        {"plugged", tick.plugged},
        {"limit", tick.upper},
        {"enabled", tick.enabled},
        {"discharge", tick.discharge},
        {"hot", tick.hot},
        {"topUp", tick.topUp},
        {"protectedSeconds", wholeSeconds(facts.protectedSeconds)},
        {"ledSupported", facts.ledSupported},
        {"dischargeSupported", facts.dischargeSupported},
        {"dischargeFailed", facts.dischargeFailed},
        {"smcKeys", facts.smcKeys},
        {"chargeMode", facts.chargeMode},
        {"daemonPath", facts.daemonPath},
        {"daemonVersion", facts.daemonVersion},
        {"startedAt", facts.startedAt},
        {"since", facts.since},
        {"ts", nowSince1970},
        {"cal", calObject(facts.cal, tick)},
    };
    // Optional facts are left out of the object entirely while unknown.
    if (facts.gateVerified) object["gateVerified"] = *facts.gateVerified;
    if (facts.nativeFloor) object["nativeFloor"] = *facts.nativeFloor;
    if (tick.temp) {
        // Rounded to one decimal: 36.64 gives 36.6. A NaN or infinite reading stays non-finite
        // after rounding and is left out.
        double tenths = std::round(*tick.temp * 10) / 10;
        if (std::isfinite(tenths)) object["temp"] = tenths; // JSON has no infinity
    }
    return object;
}

ServiceFacts currentFacts() {
    ServiceFacts facts;
    facts.protectedSeconds = gProtectedSeconds;
    facts.since = gStatsSince;
    facts.ledSupported = gLedSupported;
    facts.dischargeSupported = dischargeSupported;
    facts.dischargeFailed = gDischargeBroken;
    facts.smcKeys = gProbedKeys;
    // Without a detected gate the mode is published as "none".
    facts.chargeMode = gGate ? std::string(displayName(gGate->mechanism)) : "none";
    facts.daemonPath = gDaemonPath;
    facts.daemonVersion = std::string(constants::daemonVersion);
    facts.startedAt = daemonStartedAt;
    facts.gateVerified = gGateVerified;
    facts.nativeFloor = gNativeFloor;
    facts.cal.phase = std::string(name(gCal.phase));
    // Each finished run is converted to its stored JSON form, in the order kept.
    for (const auto& run : gCal.runs)
        facts.cal.runs.push_back(calRunObject(run));
    facts.cal.startedAt = gCal.startedAt;
    facts.cal.phaseSince = gCal.phaseSince;
    facts.cal.soakBanked = gCal.soakBanked;
    // The failure's phase is published by its name, the same names as the current phase.
    if (gCal.lastFailure)
        facts.cal.lastFailure = {gCal.lastFailure->reason, std::string(name(gCal.lastFailure->phase))};
    return facts;
}

void writeStatus(const StatusTick& tick) {
    if (gPurged) return;
    ServiceFacts facts = currentFacts();
    std::string signature = statusSignature(tick, facts);
    auto now = platform::clock::now();
    // The signature and time are recorded before the write, whose result is not checked, so a
    // failed write is not retried until the signature changes or the republish interval passes.
    if (!statusDue(signature, now, gLastStatus, gLastStatusTime)) return;
    gLastStatus = signature;
    gLastStatusTime = now;
    // The same `now` serves the due check and the "ts" field.
    writeJsonObject(constants::statusPath, statusObject(tick, facts, platform::clock::secondsSince1970(now)));
}
