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

namespace platform::powerui {

int limitSupported() {
    auto reply = macsim::call({{"op", "powerui.supported"}});
    if (!macsim::ok(reply)) return -1;
    auto it = reply->find("value");
    if (it == reply->end() || !it->is_number_integer()) return -1;
    auto value = it->get<int64_t>();
    return value == 0 || value == 1 ? static_cast<int>(value) : -1;
}

} // namespace platform::powerui
