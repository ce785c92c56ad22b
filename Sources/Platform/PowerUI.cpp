/*
 * Asks the simulated Mac about macOS's charge limit, one request per function, and folds every
 * missing, unsuccessful or malformed reply into false or -1. The value helper does the shared
 * parsing for the enabled, limit and set-limit queries; limitSupported and clientAvailable parse
 * their own replies.
 */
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
    // Any other integer, such as 2, is folded into -1 just like an absent client.
    return value == 0 || value == 1 ? static_cast<int>(value) : -1;
}

} // namespace platform::powerui

namespace platform::powerui {

namespace {

// An answer of the client: -1, 0, 1 or a percentage; -1 for anything else.
int value(const char* op, nlohmann::json extra = nlohmann::json::object()) {
    // Written into the extra fields, overwriting any op there, so setLimit's limit travels in the
    // same message.
    extra["op"] = op;
    auto reply = macsim::call(extra);
    if (!macsim::ok(reply)) return -1;
    auto it = reply->find("value");
    if (it == reply->end() || !it->is_number_integer()) return -1;
    auto v = it->get<int64_t>();
    return v >= -1 && v <= 100 ? static_cast<int>(v) : -1;
}

} // namespace

int limitEnabled() {
    int v = value("powerui.enabled");
    return v == 0 || v == 1 ? v : -1;
}

int currentLimit() {
    return value("powerui.limit");
}

int setLimit(int percent) {
    int v = value("powerui.setLimit", {{"limit", percent}});
    return v == 0 || v == 1 ? v : -1;
}

} // namespace platform::powerui
