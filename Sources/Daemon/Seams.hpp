#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <uv.h>
#include <vector>

// Entry points of the service's pieces that are not in yet, declared where the
// start-up and the exit call them. Each definition in Seams.cpp does nothing
// (or reports nothing known); it moves to its own file when that piece lands.

#include "PowerState.hpp" // powerState()
#include "Tick.hpp"       // evaluate()

// Calibration state, read at start.
void readCalibration();

// On a locked macOS: what a previous run left set, handed back; the lines to log.
std::vector<std::string> handBackLockedSystem();

// The application bundle's presence check and watch.
void checkAppPresence();
void watchApp(uv_loop_t* loop);

// The "--selftest" report; its exit status.
int runSelfTest();
