/*
 * Turns JSON objects into length-prefixed frames and back, and builds and checks the three bodies
 * the protocol exchanges: admission, request and reply. encode and decode do the framing, and
 * decodeComplete wraps decode for a message read to its end, turning NeedMore into truncated. The
 * builders and checkers come in pairs, and each checker turns down an object that lacks its
 * required key with the right type.
 */
#include "WireCodec.hpp"

namespace TovrinServiceProtocol::wire {

std::string_view describe(DecodeError error) {
    switch (error) {
    case DecodeError::tooLong:
        return "frame longer than 64 KiB";
    case DecodeError::truncated:
        return "frame cut short";
    case DecodeError::notJson:
        return "frame is not JSON";
    case DecodeError::notObject:
        return "frame is not a JSON object";
    }
    return "bad frame";
}

std::optional<std::string> encode(const nlohmann::json& object) {
    // The replace handler puts a replacement character in place of invalid UTF-8 instead of
    // throwing. A body of exactly 64 KiB is still allowed.
    std::string body = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (body.size() > maxBody) return std::nullopt;
    auto n = static_cast<uint32_t>(body.size());
    std::string frame;
    frame.reserve(headerSize + body.size());
    // The length goes most significant byte first: a 300-byte body gives the header bytes 0, 0, 1,
    // 44.
    frame.push_back(static_cast<char>((n >> 24) & 0xFF));
    frame.push_back(static_cast<char>((n >> 16) & 0xFF));
    frame.push_back(static_cast<char>((n >> 8) & 0xFF));
    frame.push_back(static_cast<char>(n & 0xFF));
    frame += body;
    return frame;
}

Decoded decode(std::string_view buffer) {
    if (buffer.size() < headerSize) return NeedMore{};
    // Each byte passes through unsigned char first, so a byte of 0x80 or more is not sign-extended
    // into the high bits.
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(buffer[i])); };
    uint32_t n = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    // This is checked before waiting for the body, so a header claiming up to 4 GiB cannot make
    // the reader keep buffering.
    if (n > maxBody) return DecodeError::tooLong;
    // The first check keeps this subtraction from wrapping.
    if (buffer.size() - headerSize < n) return NeedMore{};
    const auto body = buffer.substr(headerSize, n);
    // The parser stops at a NUL as at the end of its input: what follows one would go unread.
    if (body.find('\0') != std::string_view::npos) return DecodeError::notJson;
    auto object = nlohmann::json::parse(body, nullptr, false);
    if (object.is_discarded()) return DecodeError::notJson;
    if (!object.is_object()) return DecodeError::notObject;
    // consumed covers this frame alone, so the bytes of a following frame stay in the caller's
    // buffer.
    return Frame{std::move(object), headerSize + n};
}

std::variant<nlohmann::json, DecodeError> decodeComplete(std::string_view message) {
    auto decoded = decode(message);
    if (auto* error = std::get_if<DecodeError>(&decoded)) return *error;
    // A partial header or body in a finished message means the sender stopped early.
    if (std::holds_alternative<NeedMore>(decoded)) return DecodeError::truncated;
    return std::get<Frame>(std::move(decoded)).object;
}

nlohmann::json requestBody(Method method, const nlohmann::json& settings) {
    nlohmann::json body = {{"method", selector(method)}};
    // Only applySettings carries settings; for the other methods the argument is ignored.
    if (method == Method::applySettings) body["settings"] = settings;
    return body;
}

std::optional<Request> parseRequest(const nlohmann::json& body) {
    if (!body.is_object()) return std::nullopt;
    auto name = body.find("method");
    if (name == body.end() || !name->is_string()) return std::nullopt;
    auto method = methodNamed(name->get<std::string>());
    if (!method) return std::nullopt;
    Request request{*method, nullptr};
    // settings is taken whatever its JSON type and for any method; a missing key leaves it null.
    if (auto settings = body.find("settings"); settings != body.end()) request.settings = *settings;
    return request;
}

nlohmann::json admissionBody() {
    return {{"admitted", true}};
}

bool isAdmission(const nlohmann::json& body) {
    auto admitted = body.find("admitted");
    // Only a JSON boolean true counts; 1 or the string "true" does not.
    return body.is_object() && admitted != body.end() && *admitted == true;
}

nlohmann::json replyBody(const Reply& reply) {
    nlohmann::json body = {{"ok", reply.ok}};
    // An absent message is left out rather than written as null.
    if (reply.message) body["message"] = *reply.message;
    return body;
}

std::optional<Reply> parseReply(const nlohmann::json& body) {
    if (!body.is_object()) return std::nullopt;
    auto ok = body.find("ok");
    if (ok == body.end() || !ok->is_boolean()) return std::nullopt;
    Reply reply{ok->get<bool>(), std::nullopt};
    // A message of another type is dropped rather than failing the reply, so ok alone decides the
    // outcome.
    if (auto message = body.find("message"); message != body.end() && message->is_string())
        reply.message = message->get<std::string>();
    return reply;
}

} // namespace TovrinServiceProtocol::wire
