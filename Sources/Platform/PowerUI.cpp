#include "PowerUI.hpp"

#include "MacSimClient.hpp"

namespace platform::powerui {

bool clientAvailable() {
    auto reply = macsim::call({{"op", "powerui.available"}});
    if (!macsim::ok(reply)) return false;
    auto it = reply->find("available");
    return it != reply->end() && it->is_boolean() && it->get<bool>();
}

} // namespace platform::powerui
