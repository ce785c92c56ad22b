// Bytes as a peer may send them on the service's socket (and as a stand-in
// service may answer the application): the frame decoder and the request and
// reply readers behind it.
#include "Daemon/Files/Settings.hpp"
#include "Input.hpp"
#include "Shared/XPC/WireCodec.hpp"

#include <variant>

namespace wire = TovrinServiceProtocol::wire;

namespace {

void readBody(const nlohmann::json& body) {
    fuzz::require(body.is_object());
    if (auto request = wire::parseRequest(body)) {
        // What the service does with a settings request before it writes anything.
        if (request->method == TovrinServiceProtocol::Method::applySettings && request->settings.is_object())
            (void)mergeConfig(nlohmann::json::object(), request->settings);
    }
    if (auto reply = wire::parseReply(body)) {
        // A reply read back is the reply that was meant.
        auto again = wire::parseReply(wire::replyBody(*reply));
        fuzz::require(again && again->ok == reply->ok && again->message == reply->message);
    }
    // Whatever was accepted travels again in one frame and decodes to itself.
    if (auto encoded = wire::encode(body)) {
        auto decoded = wire::decodeComplete(*encoded);
        auto* object = std::get_if<nlohmann::json>(&decoded);
        fuzz::require(object && *object == body);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::text(data, size);

    // The service's reader: frames one after another from a stream buffer.
    std::string_view rest = bytes;
    while (true) {
        auto decoded = wire::decode(rest);
        auto* frame = std::get_if<wire::Frame>(&decoded);
        if (!frame) break;
        fuzz::require(frame->consumed > wire::headerSize && frame->consumed <= rest.size());
        readBody(frame->object);
        rest.remove_prefix(frame->consumed);
    }

    // The client's reader: one message read to its end.
    auto whole = wire::decodeComplete(bytes);
    if (auto* object = std::get_if<nlohmann::json>(&whole)) readBody(*object);
    return 0;
}
