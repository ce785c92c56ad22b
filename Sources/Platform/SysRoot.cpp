#include "SysRoot.hpp"

#include <cstdlib>

namespace platform {

const std::filesystem::path& sysroot() {
    static const std::filesystem::path root = [] {
        const char* value = std::getenv("TOVRIN_SYSROOT");
        return std::filesystem::path(value && *value ? value : "/");
    }();
    return root;
}

std::filesystem::path systemPath(std::string_view absolute) {
    while (!absolute.empty() && absolute.front() == '/') absolute.remove_prefix(1);
    return sysroot() / std::filesystem::path(absolute);
}

} // namespace platform
