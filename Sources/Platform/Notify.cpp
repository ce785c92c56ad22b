/*
 * Posts a named notification through the simulated Mac; a missing or unsuccessful reply becomes
 * statusFailed.
 */
#include "Notify.hpp"

#include "MacSimClient.hpp"

#include <string>

namespace platform::notify {

uint32_t post(std::string_view name) {
    return macsim::ok(macsim::call({{"op", "notify.post"}, {"name", std::string(name)}})) ? statusOK
                                                                                          : statusFailed;
}

} // namespace platform::notify
