#include "SystemInfo.hpp"

#include "MacSimClient.hpp"

#include <limits>

namespace platform::system {

int macOSMajor() {
    auto reply = macsim::call({{"op", "system.info"}});
    if (!macsim::ok(reply)) return 0;
    auto it = reply->find("macOSMajor");
    if (it == reply->end() || !it->is_number_integer()) return 0;
    auto major = it->get<long long>();
    bool fits = major >= std::numeric_limits<int>::min() && major <= std::numeric_limits<int>::max();
    return fits ? static_cast<int>(major) : 0;
}

} // namespace platform::system
