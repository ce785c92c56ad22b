#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes to a temporary file beside `path` and renames it over the old one, so
// a reader never sees a torn file and a crash or a full disk never leaves an
// empty one. The directory is never a link followed (errno ELOOP or ENOTDIR
// then). False when any step failed; the old file is then untouched.
// The file keeps the mode of the one it replaces, else 0644. A file that
// already holds exactly `content` is left as it is.
bool writeFileAtomically(const std::string& path, std::string_view content);

} // namespace platform
