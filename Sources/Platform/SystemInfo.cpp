/*
 * Asks the simulated Mac for "system.info" on every call. Each reader takes one field and gives
 * nothing, or 0, when the call fails or the field is missing or of another type.
 */
#include "SystemInfo.hpp"

#include "MacSimClient.hpp"

#include <limits>

namespace platform::system {
namespace {

std::optional<std::string> text(const char* key) {
    auto reply = macsim::call({{"op", "system.info"}});
    if (!macsim::ok(reply)) return std::nullopt;
    auto it = reply->find(key);
    if (it == reply->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace

int macOSMajor() {
    auto reply = macsim::call({{"op", "system.info"}});
    if (!macsim::ok(reply)) return 0;
    auto it = reply->find("macOSMajor");
    if (it == reply->end() || !it->is_number_integer()) return 0;
    auto major = it->get<long long>();
    // A major number outside int's range reads as 0, the same as no answer.
    bool fits = major >= std::numeric_limits<int>::min() && major <= std::numeric_limits<int>::max();
    return fits ? static_cast<int>(major) : 0;
}

std::optional<std::string> modelIdentifier() {
    return text("model");
}
std::optional<std::string> productName() {
    return text("productName");
}

} // namespace platform::system
