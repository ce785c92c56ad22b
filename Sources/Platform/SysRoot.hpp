#pragma once

#include <string>
#include <string_view>

namespace platform {

// The directory every system path lives under: TOVRIN_SYSROOT, "/" when unset.
// Read once per process.
const std::string& sysroot();

// Maps an absolute system path ("/Library/Logs/Tovrin") under the system root.
// A relative path stays as it is: it names a place from the working directory,
// as it would on the Mac.
std::string systemPath(std::string_view path);

} // namespace platform
