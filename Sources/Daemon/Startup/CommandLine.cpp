/*
 * Turns the arguments after the program name into a CommandLine, picks which tool the process
 * runs, and copies the result to and from the process globals. parseCommandLine lays the options
 * over a starting value, so any option not given keeps that value. applyToGlobals narrows limit
 * and lower to int.
 */
#include "CommandLine.hpp"

#include "Daemon/Tick/Constants.hpp"
#include "Daemon/Tick/Globals.hpp"

#include <algorithm>

std::optional<long long> parseCliNumber(std::string_view text) {
    bool negative = false;
    // A lone '+' or '-' leaves the text empty and is rejected below, and '-0' gives 0.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Accumulate with saturation: a number of any length stays in bounds.
    long long magnitude = 0;
    // The running value never goes above cliNumberBound, so a long run of digits ends at the
    // bound.
    for (char c : text)
        magnitude = std::min(magnitude * 10 + (c - '0'), constants::cliNumberBound);
    return negative ? -magnitude : magnitude;
}

CommandLine parseCommandLine(std::span<const std::string_view> args, CommandLine line) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        bool hasValue = i + 1 < args.size();
        if (arg == "--limit" || arg == "--lower") {
            // A value option in last place is skipped. An unparsable value is still consumed and
            // ignored, which leaves the earlier value.
            if (!hasValue) continue;
            if (auto number = parseCliNumber(args[++i]))
                (arg == "--limit" ? line.limit : line.lower) = *number;
        } else if (arg == "--config") {
            if (hasValue) line.configPath = std::string(args[++i]);
        } else if (arg == "--app") {
            if (hasValue) line.appPath = std::string(args[++i]);
        } else if (arg == "--probe") {
            line.probe = true;
        } else if (arg == "--json") {
            line.json = true;
        } else if (arg == "--selftest") {
            line.selfTest = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg == "--fwtest") {
            line.fwTest = true;
        }
    }
    return line;
}

Tool chosenTool(const CommandLine& line) {
    // The check order is fixed, so '--fwtest' beats '--version' whatever their order on the line.
    if (line.fwTest) return Tool::firmwareTest;
    if (line.selfTest) return Tool::selfTest;
    if (line.version) return Tool::version;
    if (line.probe) return Tool::probe;
    return Tool::service;
}

CommandLine commandLineFromGlobals() {
    return CommandLine{
        .limit = gCliLimit,
        .lower = gCliLower,
        .configPath = gConfigPath,
        .appPath = gAppPath,
        .probe = gProbeOnly,
        .json = gProbeJSON,
        .selfTest = gSelfTest,
        .version = gPrintVersion,
        .fwTest = gFwTest,
    };
}

void applyToGlobals(const CommandLine& line) {
    // limit and lower are long long in CommandLine but int in the globals.
    gCliLimit = static_cast<int>(line.limit);
    gCliLower = static_cast<int>(line.lower);
    gConfigPath = line.configPath;
    gAppPath = line.appPath;
    gProbeOnly = line.probe;
    gProbeJSON = line.json;
    gSelfTest = line.selfTest;
    gPrintVersion = line.version;
    gFwTest = line.fwTest;
}
