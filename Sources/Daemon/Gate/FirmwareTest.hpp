#pragma once

#include "Daemon/Tick/Globals.hpp"

// The band the firmware test arms a little below the present charge, so that
// the controller visibly stops charging: never below 20 %.
FirmwareBand firmwareTestBand(int pct);

// The "--fwtest" tool: arms the firmware band for 15 s and prints the battery
// current meanwhile. Returns the exit status.
int runFirmwareTest();
