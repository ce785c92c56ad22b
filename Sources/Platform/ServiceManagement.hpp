#pragma once

#include <optional>
#include <string>
#include <string_view>

// Launch-daemon registration, as the application asks the system for it: a
// definition file of its own bundle (Contents/Library/LaunchDaemons/NAME)
// registered, unregistered and asked for its status. Here the simulated Mac's
// launch service answers; without it nothing can be registered.
namespace platform::sm {

enum class Status { notRegistered, enabled, requiresApproval, notFound };

// A failed registration call: the system's error number and its description
// (2: part of the bundle is missing; 1: not permitted).
struct Error {
    int code = 0;
    std::string description;
};

inline constexpr int serviceUnavailable = 7;

class DaemonService {
  public:
    // `bundle`: the application bundle's path on this machine.
    DaemonService(std::string bundle, std::string plistName);

    std::optional<Error> registerService() const;
    std::optional<Error> unregisterService() const;
    Status status() const;

  private:
    std::optional<Error> call(std::string_view op) const;

    std::string bundle_;
    std::string plistName_;
};

} // namespace platform::sm
