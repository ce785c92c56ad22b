#pragma once

#include <optional>
#include <string>

// What the running system says about itself: the OS major version, the model
// identifier ("hw.model") and the device-tree product name.
namespace platform::system {

// 0 when the system does not say (no simulated Mac).
int macOSMajor();
std::optional<std::string> modelIdentifier();
std::optional<std::string> productName();

} // namespace platform::system
