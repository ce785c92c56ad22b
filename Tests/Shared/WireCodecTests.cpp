/*
 * Checks the service protocol's framing codec. A frame is a 4-byte big-endian length followed by a
 * JSON object body of at most maxBody bytes. Requests carry a method selector, plus settings for
 * applySettings only; replies carry a boolean ok and an optional message. decodeComplete
 * classifies a buffer as an object or as one error kind. decode works on a growing stream,
 * answering NeedMore or a Frame with the number of bytes it used.
 */
#include "Shared/XPC/WireCodec.hpp"

#include <gtest/gtest.h>

using namespace TovrinServiceProtocol;
using nlohmann::json;

namespace {

// Builds the length prefix most significant byte first: header(2) gives the bytes 0, 0, 0, 2.
std::string header(uint32_t n) {
    return {static_cast<char>(n >> 24), static_cast<char>((n >> 16) & 0xFF),
            static_cast<char>((n >> 8) & 0xFF), static_cast<char>(n & 0xFF)};
}

TEST(WireCodec, RoundTripsEveryMethod) {
    for (auto method :
         {Method::applySettings, Method::purgeAllData, Method::restart, Method::releaseCharge}) {
        json settings = {{"limit", 80}, {"enabled", true}};
        auto frame = wire::encode(wire::requestBody(method, settings));
        ASSERT_TRUE(frame);
        auto decoded = wire::decodeComplete(*frame);
        ASSERT_TRUE(std::holds_alternative<json>(decoded));
        auto request = wire::parseRequest(std::get<json>(decoded));
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, method);
        // Settings are passed to every request, but only applySettings keeps them; the other
        // methods decode with null settings.
        EXPECT_EQ(request->settings, method == Method::applySettings ? settings : json(nullptr));
    }
}

TEST(WireCodec, SelectorsAreTheContract) {
    EXPECT_EQ(selector(Method::applySettings), "applySettings:reply:");
    EXPECT_EQ(selector(Method::purgeAllData), "purgeAllDataWithReply:");
    EXPECT_EQ(selector(Method::restart), "restartWithReply:");
    EXPECT_EQ(selector(Method::releaseCharge), "releaseChargeWithReply:");
    // methodNamed knows only full selectors, and bare "restart" is not one.
    EXPECT_EQ(methodNamed("restart"), std::nullopt);
    EXPECT_EQ(tovrinMachServiceName, "com.tovrin.daemon.xpc");
}

TEST(WireCodec, RepliesCarryOkAndAnOptionalMessage) {
    auto fine = wire::parseReply(wire::replyBody({true, std::nullopt}));
    ASSERT_TRUE(fine);
    EXPECT_TRUE(fine->ok);
    EXPECT_FALSE(fine->message);
    auto refused = wire::parseReply(wire::replyBody({false, "Tovrin couldn’t save."}));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok);
    EXPECT_EQ(refused->message, "Tovrin couldn’t save.");
    // ok must be a boolean, a reply must be an object, and a method must be a string naming a
    // known selector.
    EXPECT_FALSE(wire::parseReply(json{{"ok", "yes"}}));
    EXPECT_FALSE(wire::parseReply(json::array()));
    EXPECT_FALSE(wire::parseRequest(json{{"method", 3}}));
    EXPECT_FALSE(wire::parseRequest(json{{"method", "launchMissiles:"}}));
}

TEST(WireCodec, BadFramesDecodeToErrors) {
    // One byte past maxBody. A full frame of that length still decodes as tooLong, so the length
    // is refused before any parsing.
    std::string big(wire::maxBody + 1, ' ');
    // A bare header claiming 4 GiB is tooLong, not truncated, so the size is judged before waiting
    // for the body. A zero-length body and bytes trailing a valid object count as not JSON, while
    // a valid non-object is notObject. The largest body is "{}" padded with spaces to exactly
    // maxBody.
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<wire::DecodeError> error; // nothing: a frame
    } cases[] = {
        {"object", header(2) + "{}", std::nullopt},
        {"largest body", header(wire::maxBody) + "{}" + std::string(wire::maxBody - 2, ' '), std::nullopt},
        {"header says too long", header(wire::maxBody + 1) + big, wire::DecodeError::tooLong},
        {"header says 4 GiB", header(0xFFFFFFFF), wire::DecodeError::tooLong},
        {"empty", "", wire::DecodeError::truncated},
        {"header cut", std::string("\0\0", 2), wire::DecodeError::truncated},
        {"body cut", header(10) + "{\"a\":", wire::DecodeError::truncated},
        {"empty body", header(0), wire::DecodeError::notJson},
        {"not JSON", header(5) + "hello", wire::DecodeError::notJson},
        {"bad UTF-8", header(8) + "{\"a\":\"\xff\"}", wire::DecodeError::notJson},
        {"NUL inside", header(10) + std::string("{}\0garbage", 10), wire::DecodeError::notJson},
        {"array", header(2) + "[]", wire::DecodeError::notObject},
        {"string", header(4) + "\"hi\"", wire::DecodeError::notObject},
        {"null", header(4) + "null", wire::DecodeError::notObject},
    };
    for (const auto& c : cases) {
        auto decoded = wire::decodeComplete(c.bytes);
        if (c.error) {
            ASSERT_TRUE(std::holds_alternative<wire::DecodeError>(decoded)) << c.name;
            EXPECT_EQ(std::get<wire::DecodeError>(decoded), *c.error) << c.name;
            // Every error kind has a non-empty description.
            EXPECT_FALSE(wire::describe(*c.error).empty());
        } else {
            EXPECT_TRUE(std::holds_alternative<json>(decoded)) << c.name;
        }
    }
}

TEST(WireCodec, StreamDecodingWaitsForWholeFramesAndReportsWhatItUsed) {
    std::string two = *wire::encode(json{{"a", 1}}) + *wire::encode(json{{"b", 2}});
    // 3 bytes cut the header, and 8 bytes stop short of the first body, which is at least 7 bytes;
    // both ask for more.
    EXPECT_TRUE(std::holds_alternative<wire::NeedMore>(wire::decode(two.substr(0, 3))));
    EXPECT_TRUE(std::holds_alternative<wire::NeedMore>(wire::decode(two.substr(0, 8))));
    auto first = std::get<wire::Frame>(wire::decode(two));
    EXPECT_EQ(first.object, (json{{"a", 1}}));
    // decode reads from the front of what it is given, so the caller advances by consumed to reach
    // the next frame.
    auto second = std::get<wire::Frame>(wire::decode(std::string_view(two).substr(first.consumed)));
    EXPECT_EQ(second.object, (json{{"b", 2}}));
    EXPECT_EQ(first.consumed + second.consumed, two.size());
}

TEST(WireCodec, RefusesToEncodeAnOversizedBody) {
    // The padding alone is maxBody bytes, so with the key and quotes the body is too large and
    // encode returns nothing.
    EXPECT_FALSE(wire::encode(json{{"pad", std::string(wire::maxBody, 'x')}}));
}

} // namespace
