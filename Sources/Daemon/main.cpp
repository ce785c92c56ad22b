/*
 * Entry point: ignores SIGPIPE and sets up process state. It parses the arguments over defaults
 * taken from the globals, then runs the one tool the command line picks: firmware test, self test,
 * version, probe or the service.
 */
#include "Daemon/Gate/FirmwareTest.hpp"
#include "Daemon/Gate/Probe.hpp"
#include "Daemon/SelfTest/SelfTest.hpp"
#include "Daemon/Startup/CommandLine.hpp"
#include "Daemon/Startup/Startup.hpp"
#include "Daemon/Startup/ToolOutput.hpp"
#include "Daemon/Tick/Constants.hpp"

#include <signal.h>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    // A reader that went away must never kill the service before it hands charging back.
    ::signal(SIGPIPE, SIG_IGN);
    initialiseProcessState();

    // The program name is skipped. The parsed line is written back to the globals and read again,
    // so `line` matches what the rest of the process sees.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    applyToGlobals(parseCommandLine(args, commandLineFromGlobals()));
    auto line = commandLineFromGlobals();
    switch (chosenTool(line)) {
    case Tool::firmwareTest:
        return runFirmwareTest();
    case Tool::selfTest:
        return runSelfTest();
    case Tool::version:
        writeOut(std::string(constants::daemonVersion) + "\n");
        return 0;
    case Tool::probe:
        return runProbe(line.json);
    case Tool::service:
        return runService();
    }
    return 0;
}
