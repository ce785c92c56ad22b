#pragma once

#include "Daemon/Tick/Policy.hpp"
#include "SelfTestReport.hpp"

#include <cstdint>

// "--selftest": the service's own rules checked against what they must give,
// and its file code run in a private temporary directory that is removed
// afterwards. Needs neither root nor the controller.

// The band rule under test; the service's own unless a test breaks it.
using BandRule = policy::Band (*)(int64_t limit, int64_t cliLower, int64_t hysteresis);

// The pure rules: the band, the sleep plan, the wake kind, the light, the
// probe's reason and the policy on macOS's own limit.
void checkRules(SelfTestReport& report, BandRule bounds);
// config.json, the log's rotation and its permission repair, in `privateDir`
// (a directory of the real file system that nobody else can write).
void checkFiles(SelfTestReport& report, const std::string& privateDir);

// Every check, in order, with every global it changes put back.
SelfTestReport selfTest(BandRule bounds = policy::bounds);

// Prints the summary; the exit status (0 or 1).
int runSelfTest();
