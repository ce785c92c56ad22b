#pragma once

#include <string>
#include <sys/types.h>

namespace platform {

// Makes every missing directory on the way to `path` (itself included). What
// it creates gets `mode` whatever the umask; what exists stays as it is.
// Failures are left to whoever opens something inside.
void makeDirectories(const std::string& path, mode_t mode = 0755);

// Deletes `path` with everything under it. Links are removed as links: nothing
// they point to is touched. 0 when nothing is left (or nothing was there),
// else the errno of the first failure.
int removeTree(const std::string& path);

// The directory and name of a path ("/a/b" → "/a", "b"; "/b" → "/"; "b" → ".").
std::string directoryOf(const std::string& path);
std::string nameOf(const std::string& path);

} // namespace platform
