#pragma once

#include <string>
#include <string_view>

namespace app {

// A word a POSIX shell reads back unchanged: in single quotes, each quote
// written as '\''. Nothing inside is expanded.
std::string shellQuoted(std::string_view word);

// The Terminal line that removes a hand-installed service with the bundle's
// uninstaller and keeps the service's data. It is pasted into a root shell,
// so the path must stay one word whatever folder the bundle lies in.
std::string migrationCommand(std::string_view uninstaller);

} // namespace app
