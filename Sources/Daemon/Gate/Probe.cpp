/*
 * Reports what charge control this Mac offers, as compact JSON for the application or as lines for
 * people. readProbeFacts runs impatient gate detection and notes whether the MagSafe LED key, a
 * battery current and CHSC can be read. runProbe opens the controller, prints the chosen form, and
 * closes it again. Both formatters first check whether detection failed, and then describe the
 * mechanism, the discharge route and, for people, how charging is verified and which keys will be
 * written.
 */
#include "Probe.hpp"

#include "Daemon/Startup/ToolOutput.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Shared/Battery/SmartBattery.hpp"
#include "Shared/SMC/SMC.hpp"

#include <nlohmann/json.hpp>

namespace {

using Mechanism = ChargeGate::Mechanism;

// Separator only between keys: {"CH0B", "CH0C"} with ", " gives "CH0B, CH0C", and an empty list
// gives "".
std::string joined(const std::vector<std::string>& keys, std::string_view separator) {
    std::string text;
    for (const auto& key : keys) {
        if (!text.empty()) text += separator;
        text += key;
    }
    return text;
}

} // namespace

std::string probeJSON(const ProbeFacts& facts) {
    nlohmann::json answer; // an object keeps its keys sorted
    if (auto* failure = std::get_if<GateFailure>(&facts.detection)) {
        answer["supported"] = false;
        // Every failure kind other than a system lock is reported as "none".
        answer["reason"] = failure->kind == GateFailure::Kind::systemLocked ? "system-locked" : "none";
        answer["message"] = failure->message();
        answer["detail"] = failure->detail();
        return answer.dump();
    }
    const auto& gate = std::get<ChargeGate>(facts.detection);
    answer["supported"] = true;
    answer["mode"] = displayName(gate.mechanism);
    answer["led"] = facts.led;
    // With the macOS limit, discharge is left to macOS; with no cut key the "discharge" key is
    // absent from the answer.
    if (gate.mechanism == Mechanism::nativeLimit)
        answer["discharge"] = "macOS";
    else if (auto key = keyName(gate.adapterCut))
        answer["discharge"] = *key;
    return answer.dump();
}

std::string probePlain(const ProbeFacts& facts) {
    if (auto* failure = std::get_if<GateFailure>(&facts.detection))
        return "no usable charge control.\n" + failure->message() + "\n";
    const auto& gate = std::get<ChargeGate>(facts.detection);
    bool native = gate.mechanism == Mechanism::nativeLimit;

    std::string discharge = "not supported";
    if (native)
        discharge = "macOS (down to the limit)";
    else if (auto key = keyName(gate.adapterCut))
        discharge = std::string(*key);
    // The battery current is named in preference to CHSC when both are readable.
    std::string verifiedBy = facts.batteryCurrent ? "AppleSmartBattery current"
                             : facts.chsc         ? "CHSC"
                                                  : "nothing";
    std::string writes =
        native ? "macOS charge limit (PowerUI, mclLimitValue below 80%)" : joined(gate.writtenKeys(), ", ");

    std::string text;
    text += "charging   : " + std::string(displayName(gate.mechanism)) + "\n";
    text += "discharge  : " + discharge + "\n";
    text += "MagSafe LED: " + std::string(facts.led ? "ACLC" : "not supported") + "\n";
    text += "verified by: " + verifiedBy + "\n";
    text += "will write : " + writes + " (+ ACLC)\n";
    return text;
}

ProbeFacts readProbeFacts() {
    ProbeFacts facts{ChargeGate::detect(false)};
    facts.led = readKey("ACLC").has_value();
    // Stays false when the battery properties cannot be read at all.
    if (auto props = SmartBattery::properties())
        facts.batteryCurrent = SmartBattery::amperageMA(*props).has_value();
    facts.chsc = readKey("CHSC").has_value();
    return facts;
}

int runProbe(bool json) {
    // gConn is reset to 0 on failure and after closing; restoreOnExit writes to the controller
    // only while gConn is nonzero.
    if (smc::SMCOpen(gConn) != platform::kIOReturnSuccess) {
        gConn = 0;
        writeOut("Could not open AppleSMC.\n");
        return 1;
    }
    auto facts = readProbeFacts();
    writeOut(json ? probeJSON(facts) : probePlain(facts));
    smc::SMCClose(gConn);
    gConn = 0;
    return 0;
}
