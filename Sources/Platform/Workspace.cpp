/*
 * Asks the simulated Mac to open a URL; true only when it answers ok.
 */
#include "Workspace.hpp"

#include "MacSimClient.hpp"

namespace platform::workspace {

bool open(const std::string& url) {
    return macsim::ok(macsim::call({{"op", "workspace.open"}, {"url", url}}));
}

} // namespace platform::workspace
