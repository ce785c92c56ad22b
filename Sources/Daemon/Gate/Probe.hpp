#pragma once

#include "SMCGate.hpp"

#include <string>
#include <variant>

// What this Mac offers, as the probe reports it to the application and to people.
struct ProbeFacts {
    std::variant<ChargeGate, GateFailure> detection;
    bool led = false;            // "ACLC" is readable
    bool batteryCurrent = false; // the battery gauge reports a current
    bool chsc = false;           // "CHSC" is readable
};

// One compact JSON object with sorted keys, no line feed after it.
std::string probeJSON(const ProbeFacts& facts);
// Lines for people, each ending in a line feed.
std::string probePlain(const ProbeFacts& facts);

// Reads the facts from the open controller (impatient detection).
ProbeFacts readProbeFacts();

// The "--probe" tool: prints the answer, returns the exit status.
int runProbe(bool json);
