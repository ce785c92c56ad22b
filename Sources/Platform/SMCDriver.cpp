#include "SMCDriver.hpp"

#include "MacSimClient.hpp"
#include "SMCChannel.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>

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

std::optional<macsim::Connection> openChannel() {
    auto connection = macsim::Connection::open();
    if (!connection || !macsim::ok(connection->request({{"op", "smc.binary"}}))) return std::nullopt;
    return connection;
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
    // The service's most frequent call goes as a fixed record on a connection
    // of its own, with no JSON to build or parse.
    static std::mutex lock;
    // Never destroyed: the exit hook hands charging back through it.
    static auto& channel = *new std::optional<macsim::Connection>();
    // The value read the Mac made with the last key information, kept for the
    // very next call only, and only when that call is this read.
    static std::optional<std::pair<channel::Call, channel::Reply>> prefetched;

    // A number from an earlier session may belong to another client now.
    if (!current(connection)) return kIOReturnBadArgument;
    std::lock_guard guard(lock);
    if (auto read = std::exchange(prefetched, std::nullopt); read && read->first.connection == connection &&
                                                             read->first.selector == selector &&
                                                             read->first.input == input) {
        if (read->second.status == kIOReturnSuccess) output = read->second.output;
        return read->second.status;
    }
    const bool keyInfoCall = selector == structMethodSelector && input[field::command] == keyInfo;
    auto request = channel::encode(
        channel::Call{connection, keyInfoCall ? selector | channel::withValue : selector, input});
    std::array<uint8_t, 2 * channel::replySize> replies{};
    const std::span<uint8_t> expected(replies.data(), keyInfoCall ? replies.size() : channel::replySize);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!channel || channel->closed()) {
            channel.reset();
            // A new channel may meet a Mac that restarted: the shared connection
            // finds out at its next request, and in a new session this number
            // may be another client's.
            macsim::call({{"op", "system.info"}});
            if (!current(connection)) return kIOReturnBadArgument;
            channel = openChannel();
        }
        if (!channel) return kIOReturnNotResponding;
        if (channel->exchange(request, expected)) {
            const auto reply = channel::decodeReply(std::span(replies).first<channel::replySize>());
            if (reply.status == kIOReturnSuccess) output = reply.output;
            if (keyInfoCall && reply.status == kIOReturnSuccess && reply.output[field::result] == 0)
                prefetched.emplace(channel::Call{connection, selector, readAfterKeyInfo(input, reply.output)},
                                   channel::decodeReply(std::span(replies).last<channel::replySize>()));
            return reply.status;
        }
        // A call that got no answer may still be under way: never send it twice.
        if (!channel->closed()) {
            channel.reset();
            return kIOReturnNotResponding;
        }
    }
    return kIOReturnNotResponding;
}

} // namespace platform::smc
