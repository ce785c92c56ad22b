/*
 * Path helpers: builds a directory chain one prefix at a time, deletes a tree children-first with
 * nftw, and splits a path at its last slash.
 */
#include "Directories.hpp"

#include <cerrno>
#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>

namespace platform {

void makeDirectories(const std::string& path, mode_t mode) {
    // The search starts at index 1 to skip a leading slash, so "/a/b" tries "/a", then "/a/b" on
    // the last pass, where slash is npos and the whole path is taken.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), mode) == 0) ::chmod(prefix.c_str(), mode);
        if (slash == std::string::npos) break;
    }
}

int removeTree(const std::string& path) {
    constexpr int openDirectories = 16;
    const int result = ::nftw(
        path.c_str(),
        [](const char* entry, const struct stat*, int, FTW*) {
            // FTW_DEPTH visits entries before their directory, so remove() finds each directory
            // already empty; an entry that vanished meanwhile counts as removed.
            return ::remove(entry) == 0 || errno == ENOENT ? 0 : errno;
        },
        openDirectories, FTW_DEPTH | FTW_PHYS);
    // nftw gives -1 when its own walk fails, as on a missing path, which counts as nothing left.
    if (result == -1) return errno == ENOENT ? 0 : errno;
    return result;
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace platform
