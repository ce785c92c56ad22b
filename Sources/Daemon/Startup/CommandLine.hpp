#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// What the command line asks for. Options match by exact text; anything else
// is ignored, and an option that takes a value but stands last does nothing.
struct CommandLine {
    long long limit = 80; // "--limit": the limit while config.json is unreadable
    long long lower = -1; // "--lower": explicit band floor; -1 = derived
    std::string configPath;
    std::optional<std::string> appPath{};
    bool probe = false;
    bool json = false;
    bool selfTest = false;
    bool version = false;
    bool fwTest = false;

    bool operator==(const CommandLine&) const = default;
};

// The arguments after the program name, laid over `start`.
CommandLine parseCommandLine(std::span<const std::string_view> args, CommandLine start);

// An optional sign and decimal digits, nothing else; the value is bounded to
// ±cliNumberBound so that later arithmetic on it cannot overflow.
std::optional<long long> parseCliNumber(std::string_view text);

// The first tool asked for wins; without one the process is the service.
enum class Tool { firmwareTest, selfTest, version, probe, service };
Tool chosenTool(const CommandLine& line);

// The process's command line from and into its globals.
CommandLine commandLineFromGlobals();
void applyToGlobals(const CommandLine& line);
