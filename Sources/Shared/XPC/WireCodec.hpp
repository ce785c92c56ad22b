#pragma once

#include "TovrinServiceProtocol.hpp"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The frames both sides speak on the service's socket: a 4-byte big-endian
// length, then that many bytes of one JSON object. The service speaks first:
// once it has checked the peer it sends the admission; only then does the
// peer send its request, which the service answers with the reply. Bytes
// that reach the service before its admission are refused.
namespace TovrinServiceProtocol::wire {

inline constexpr size_t headerSize = 4;
inline constexpr size_t maxBody = 64 * 1024;

enum class DecodeError { tooLong, truncated, notJson, notObject };
std::string_view describe(DecodeError error);

// Nothing when the body would be longer than a frame may be.
std::optional<std::string> encode(const nlohmann::json& object);

// The outcome of looking at the start of a buffer.
struct NeedMore {};
struct Frame {
    nlohmann::json object;
    size_t consumed; // header and body
};
using Decoded = std::variant<NeedMore, Frame, DecodeError>;

// Decodes the first frame of a stream buffer. A header announcing more than a
// frame may hold is an error at once, before its body is read.
Decoded decode(std::string_view buffer);
// Decodes a message read to its end: an incomplete frame is truncated.
std::variant<nlohmann::json, DecodeError> decodeComplete(std::string_view message);

struct Request {
    Method method;
    nlohmann::json settings; // applySettings only: what the caller sent, checked by the service
};

nlohmann::json requestBody(Method method, const nlohmann::json& settings = nullptr);
// Nothing when the object names no known method.
std::optional<Request> parseRequest(const nlohmann::json& body);

// The service's first frame: the peer may now send its request.
nlohmann::json admissionBody();
bool isAdmission(const nlohmann::json& body);

nlohmann::json replyBody(const Reply& reply);
// Nothing when the object is not a reply.
std::optional<Reply> parseReply(const nlohmann::json& body);

} // namespace TovrinServiceProtocol::wire
