#include "Directories.hpp"

#include <sys/stat.h>

namespace platform {

void makeDirectories(const std::string& path, mode_t mode) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), mode) == 0) ::chmod(prefix.c_str(), mode);
        if (slash == std::string::npos) break;
    }
}

} // namespace platform
