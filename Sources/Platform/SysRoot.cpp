/*
 * Maps absolute system paths under one root, taken from TOVRIN_SYSROOT on first use.
 */
#include "SysRoot.hpp"

#include <cstdlib>

namespace platform {

const std::string& sysroot() {
    static const std::string root = [] {
        const char* value = std::getenv("TOVRIN_SYSROOT");
        // An empty value counts as unset.
        return std::string(value && *value ? value : "/");
    }();
    return root;
}

std::string systemPath(std::string_view path) {
    if (!path.starts_with('/')) return std::string(path);
    // Every leading slash goes: with root "/opt/r", "//var/run" becomes "/opt/r/var/run".
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    std::string mapped = sysroot();
    if (!mapped.ends_with('/')) mapped += '/';
    return mapped.append(path);
}

} // namespace platform
