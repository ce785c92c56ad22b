#include "SMCDriver.hpp"

#include "Hex.hpp"
#include "MacSimClient.hpp"

#include <algorithm>
#include <map>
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

// The session each open user client belongs to; a process keeps a few at most.
std::map<Connection, std::uint64_t>& sessions() {
    static std::map<Connection, std::uint64_t> opened;
    return opened;
}

} // namespace

bool current(Connection connection) {
    auto it = sessions().find(connection);
    return it != sessions().end() && it->second == macsim::session();
}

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
    // A number the Mac hands out again after a restart must not keep an old session.
    std::erase_if(sessions(), [](const auto& entry) { return entry.second != macsim::session(); });
    sessions()[connection] = macsim::session();
    return kIOReturnSuccess;
}

IOReturn close(Connection connection) {
    if (!current(connection)) return kIOReturnBadArgument; // closed with its session, or never open
    sessions().erase(connection);
    return statusOf(macsim::call({{"op", "smc.close"}, {"connection", connection}}));
}

IOReturn callStructMethod(Connection connection, uint32_t selector, const Record& input, Record& output) {
    // A number from an earlier session may belong to another client now.
    if (!current(connection)) return kIOReturnBadArgument;
    auto reply = macsim::call(
        {{"op", "smc.call"}, {"connection", connection}, {"selector", selector}, {"input", hex::encode(input)}});
    if (!current(connection)) return kIOReturnBadArgument; // the call found the Mac restarted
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
