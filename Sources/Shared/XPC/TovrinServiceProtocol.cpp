/*
 * Maps each Method to its selector by using its enum value as an index, and back by linear search;
 * socketPath places the service name under /var/run, resolved through systemPath.
 */
#include "TovrinServiceProtocol.hpp"

#include "Platform/SysRoot.hpp"

namespace TovrinServiceProtocol {

std::string socketPath() {
    return platform::systemPath("/var/run/" + std::string(tovrinMachServiceName));
}

std::string_view selector(Method method) {
    return selectors[static_cast<size_t>(method)];
}

std::optional<Method> methodNamed(std::string_view name) {
    for (size_t i = 0; i < selectors.size(); ++i)
        if (selectors[i] == name) return static_cast<Method>(i);
    return std::nullopt;
}

} // namespace TovrinServiceProtocol
