#pragma once

// What the running system says about itself.
namespace platform::system {

// 0 when the system does not say (no simulated Mac).
int macOSMajor();

} // namespace platform::system
