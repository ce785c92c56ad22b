#pragma once

#include <optional>
#include <string>

// The system's registration of the bundle's launch daemon.
namespace app::registration {

enum class Status { notRegistered, enabled, requiresApproval, notFound };

struct Error {
    int code = 0;
    std::string description;
};

inline constexpr const char* daemonPlist = "com.tovrin.daemon.plist";

Status status();
std::optional<Error> registerDaemon();
std::optional<Error> unregisterDaemon();

} // namespace app::registration
