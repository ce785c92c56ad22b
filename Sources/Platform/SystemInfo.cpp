#include "SystemInfo.hpp"

#include "MacSimClient.hpp"

namespace platform::system {

namespace {

std::optional<macsim::Json> info() {
    auto reply = macsim::call({{"op", "system.info"}});
    if (!macsim::ok(reply)) return std::nullopt;
    return reply;
}

std::optional<std::string> text(const char* key) {
    auto reply = info();
    if (!reply) return std::nullopt;
    auto it = reply->find(key);
    if (it == reply->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace

int macOSMajor() {
    auto reply = info();
    if (!reply) return 0;
    auto it = reply->find("macOSMajor");
    return it != reply->end() && it->is_number_integer() ? it->get<int>() : 0;
}

std::optional<std::string> modelIdentifier() { return text("model"); }
std::optional<std::string> productName() { return text("productName"); }

} // namespace platform::system
