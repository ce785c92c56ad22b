#pragma once

#include <optional>
#include <string>

// The application bundle this process runs from (Tovrin.app): its place, its
// Info.plist facts and its resources.
namespace app::bundle {

// The bundle's directory with links resolved: two levels above the
// executable's Contents/MacOS.
std::string path();
// Tests run from outside a bundle and name the one they stand for.
void setPathForTesting(const std::string& bundle);

// The bundle's place as the Mac names it: the path without the system root.
std::string macPath();

// "Contents/MacOS/tovrin-daemon" of the bundle, links resolved.
std::string daemonPath();

// A string of Contents/Info.plist; nothing when missing or not a string.
std::optional<std::string> info(const std::string& key);

// A file of Contents/Resources ("install-service.sh"); nothing when absent.
std::optional<std::string> resource(const std::string& name);

} // namespace app::bundle
