#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The contract between the application and the charge service: the service
// name, its four methods and how each answers.
namespace TovrinServiceProtocol {

inline constexpr std::string_view tovrinMachServiceName = "com.tovrin.daemon.xpc";

// Where the service listens for its one connection per call.
std::string socketPath();

enum class Method { applySettings, purgeAllData, restart, releaseCharge };

// The selectors, in declaration order; calls are matched by them.
inline constexpr std::array<std::string_view, 4> selectors = {
    "applySettings:reply:",
    "purgeAllDataWithReply:",
    "restartWithReply:",
    "releaseChargeWithReply:",
};

std::string_view selector(Method method);
std::optional<Method> methodNamed(std::string_view selector);

// Every method answers with ok and, when not ok, a sentence for the user.
struct Reply {
    bool ok = false;
    std::optional<std::string> message;
};

} // namespace TovrinServiceProtocol
