#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// A launch-daemon definition as the simulated Mac reads it: a JSON object
// with the keys launchd's property lists use.
//
//   {"Label": "com.tovrin.daemon",
//    "BundleProgram": "Contents/MacOS/tovrin-daemon",       (or "Program": an absolute path)
//    "ProgramArguments": ["tovrin-daemon", "--app", "{bundle}"],
//    "MachServices": {"com.tovrin.daemon.xpc": true},
//    "StandardErrorPath": "/Library/Logs/Tovrin/daemon.err.log",
//    "KeepAlive": true}
//
// An argument "{bundle}" becomes the path of the bundle that registered the
// definition, so a program can be told where its bundle is wherever it moves.
namespace macsim {

struct LaunchDefinition {
    std::string label;
    std::string program;                // relative to the bundle, or absolute
    std::vector<std::string> arguments; // argv[0] first
    std::vector<std::string> machServices;
    std::string standardErrorPath; // a path of the Mac; empty: none
    bool keepAlive = false;

    friend bool operator==(const LaunchDefinition&, const LaunchDefinition&) = default;

    // The executable and its argument vector for a bundle at `bundle`.
    std::string executable(const std::string& bundle) const;
    std::vector<std::string> argv(const std::string& bundle) const;
};

// Nothing when the object lacks a label or a program, or a key has the wrong type.
std::optional<LaunchDefinition> parseLaunchDefinition(const nlohmann::json& object);

} // namespace macsim
