#include "SMCDriver.hpp"

#include "Hex.hpp"
#include "MacSimClient.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace platform::smc {

namespace {

IOReturn statusOf(const std::optional<macsim::Json>& reply) {
    if (!reply || !reply->is_object()) return kIOReturnNotResponding;
    auto it = reply->find("status");
    if (it == reply->end() || !it->is_number_integer()) return kIOReturnNotResponding;
    return static_cast<IOReturn>(it->get<int64_t>());
}

} // namespace

IOReturn open(Connection& connection) {
    auto reply = macsim::call({{"op", "smc.open"}});
    if (!reply) return kIOReturnNotFound; // no simulated Mac: no controller service
    IOReturn status = statusOf(reply);
    if (status != kIOReturnSuccess) return status;
    auto it = reply->find("connection");
    if (it == reply->end() || !it->is_number_unsigned() || it->get<uint64_t>() == 0 ||
        it->get<uint64_t>() > UINT32_MAX)
        return kIOReturnError;
    connection = static_cast<Connection>(it->get<uint64_t>());
    return kIOReturnSuccess;
}

IOReturn close(Connection connection) {
    return statusOf(macsim::call({{"op", "smc.close"}, {"connection", connection}}));
}

IOReturn callStructMethod(Connection connection, uint32_t selector, const Record& input, Record& output) {
    auto reply = macsim::call(
        {{"op", "smc.call"}, {"connection", connection}, {"selector", selector}, {"input", hex::encode(input)}});
    IOReturn status = statusOf(reply);
    if (status != kIOReturnSuccess) return status;
    auto it = reply->find("output");
    if (it == reply->end() || !it->is_string()) return kIOReturnNotResponding;
    auto bytes = hex::decode(it->get<std::string>());
    if (!bytes || bytes->size() != recordSize) return kIOReturnNotResponding;
    std::copy(bytes->begin(), bytes->end(), output.begin());
    return kIOReturnSuccess;
}

} // namespace platform::smc
