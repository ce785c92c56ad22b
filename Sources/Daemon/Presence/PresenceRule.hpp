#pragma once

#include "Platform/Clock.hpp"

#include <optional>
#include <string>

// What one presence check of the application bundle does, as a function of
// what it finds and what it remembers.
namespace presence {

enum class Step {
    none,          // nothing to do
    cleared,       // back within the grace period: the miss is forgotten in silence
    leaveDormancy, // back after the hand-back: the service takes the charge again
    firstMiss,     // the grace period starts
    goDormant,     // missing for the whole grace period: hand everything back
};

struct Facts {
    bool present = false;
    bool dormant = false;
    std::optional<platform::clock::WallTime> goneSince;
    platform::clock::WallTime now{};
};

Step decide(const Facts& facts);

std::string missingLine(const std::optional<std::string>& appPath);
inline constexpr const char* backLine = "app is back \u2014 Tovrin takes the charge again";
inline constexpr const char* goneLine =
    "app gone \u2014 charge, adapter and LED handed back to macOS; service "
    "dormant (uninstall with uninstall-service.sh)";

} // namespace presence
