#pragma once

#include <string>
#include <sys/types.h>

// The root service opens the files of its directories without following a
// symbolic link, neither at the file's own name nor at its directory's: a link
// planted there would have root read or write wherever it points.
namespace nofollow {

// The directory itself, not a link in its place; -1 otherwise.
int openDirectory(const std::string& path);

// `path` opened from its directory (as `openDirectory` opens it) with
// `flags` and O_NOFOLLOW, O_CLOEXEC; -1 on failure, with errno set (ELOOP for
// a link at either place).
int open(const std::string& path, int flags, mode_t mode = 0);

} // namespace nofollow
