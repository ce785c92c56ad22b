#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// The directory every system path lives under: TOVRIN_SYSROOT, "/" when unset.
// Read once per process.
const std::filesystem::path& sysroot();

// Maps an absolute system path ("/Library/Logs/Tovrin") under the system root.
std::filesystem::path systemPath(std::string_view absolute);

} // namespace platform
