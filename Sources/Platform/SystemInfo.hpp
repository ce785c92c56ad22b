#pragma once

#include <optional>
#include <string>

// What the running system says about itself.
namespace platform::system {

// 0 when the system does not say (no simulated Mac).
int macOSMajor();

// "hw.model" (for example "Mac15,3") and the device tree's product name;
// nothing when the system does not say.
std::optional<std::string> modelIdentifier();
std::optional<std::string> productName();

} // namespace platform::system
