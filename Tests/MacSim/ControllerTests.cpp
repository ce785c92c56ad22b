#include "Controller.hpp"
#include "Profiles.hpp"

#include <gtest/gtest.h>

namespace {

using namespace macsim;
using namespace macsim::record;

Record callRecord(uint8_t command, const std::string& key, uint32_t size = 0, Bytes bytes = {},
                  uint32_t index = 0) {
    Record r{};
    putU32(r, keyOffset, fourCC(key));
    putU32(r, sizeOffset, size);
    putU32(r, indexOffset, index);
    r[commandOffset] = command;
    std::copy(bytes.begin(), bytes.end(), r.begin() + bytesOffset);
    return r;
}

Controller controllerOf(const char* profile) {
    return Controller(findProfile(profile)->keys);
}

struct Case {
    const char* what;
    const char* profile;
    uint8_t command;
    const char* key;
    uint32_t size;
    Bytes bytes;
    platform::IOReturn status;
    uint8_t result;
    std::optional<Bytes> after; // the key's value after the call
};

TEST(Controller, StructCallCommandsSizesAndResultByte) {
    const Case cases[] = {
        {"info gives size and type", "single-key", keyInfo, "CHTE", 0, {}, 0, resultDone, Bytes{0, 0, 0, 0}},
        {"write of the key's size",
         "single-key",
         writeValue,
         "CHTE",
         4,
         {1, 0, 0, 0},
         0,
         resultDone,
         Bytes{1, 0, 0, 0}},
        {"write shorter than the key",
         "single-key",
         writeValue,
         "CHTE",
         2,
         {1, 0},
         0,
         resultBadSize,
         Bytes{0, 0, 0, 0}},
        {"write longer than the key",
         "key-pair",
         writeValue,
         "CH0B",
         4,
         {2, 0, 0, 0},
         0,
         resultBadSize,
         Bytes{0}},
        {"sensor keys refuse writes",
         "single-key",
         writeValue,
         "AC-W",
         1,
         {0},
         0,
         resultNotWritable,
         Bytes{0}},
        {"info on a missing key", "single-key", keyInfo, "CH0B", 0, {}, 0, resultNoKey, std::nullopt},
        {"read of a missing key", "key-pair", readValue, "CHTE", 0, {}, 0, resultNoKey, std::nullopt},
        {"write of a missing key", "firmware-band", writeValue, "CHIE", 1, {8}, 0, resultNoKey, std::nullopt},
        {"closed inhibit key reads empty", "native-limit", keyInfo, "CHTE", 0, {}, 0, resultDone, Bytes{}},
        {"closed band key fails the call",
         "native-limit",
         readValue,
         "bfF0",
         0,
         {},
         platform::kIOReturnNotPrivileged,
         resultDone,
         Bytes{0}},
        {"closed band key refuses writes",
         "locked",
         writeValue,
         "bfF0",
         1,
         {2},
         platform::kIOReturnNotPrivileged,
         resultDone,
         Bytes{0}},
        {"unknown command",
         "single-key",
         7,
         "CHTE",
         0,
         {},
         platform::kIOReturnBadArgument,
         resultDone,
         Bytes{0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Controller smc = controllerOf(c.profile);
        auto reply = smc.call(callRecord(c.command, c.key, c.size, c.bytes));
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.output[resultOffset], c.result);
        EXPECT_EQ(smc.value(c.key), c.after);
    }
}

TEST(Controller, InfoAndReadFillTheRecord) {
    Controller smc = controllerOf("firmware-band");
    smc.store("bfD0", {80, 0, 0, 0});
    auto info = smc.call(callRecord(keyInfo, "bfD0"));
    EXPECT_EQ(u32(info.output, sizeOffset), 4u);
    EXPECT_EQ(fourCCName(u32(info.output, typeOffset)), "ui32");
    auto read = smc.call(callRecord(readValue, "bfD0", 4));
    EXPECT_EQ(read.output[bytesOffset], 80);
    EXPECT_EQ(u32(read.output, keyOffset), fourCC("bfD0"));
}

TEST(Controller, KeyAtIndexWalksTheTableAndEndsWithAResult) {
    Controller smc = controllerOf("single-key");
    auto names = smc.names();
    std::vector<std::string> walked;
    for (uint32_t i = 0; i < names.size(); ++i) {
        auto reply = smc.call(callRecord(keyAtIndex, "", 0, {}, i));
        ASSERT_EQ(reply.output[resultOffset], resultDone);
        walked.push_back(fourCCName(u32(reply.output, keyOffset)));
    }
    EXPECT_EQ(walked, names);
    auto past = smc.call(callRecord(keyAtIndex, "", 0, {}, static_cast<uint32_t>(names.size())));
    EXPECT_NE(past.output[resultOffset], resultDone);
}

TEST(Controller, ARefusingKeyKeepsItsValueAndLogsTheAttempt) {
    Controller smc = controllerOf("key-pair");
    smc.setRefusing("CH0B", true);
    auto reply = smc.call(callRecord(writeValue, "CH0B", 1, {2}));
    EXPECT_NE(reply.output[resultOffset], resultDone);
    ASSERT_TRUE(reply.write);
    EXPECT_FALSE(reply.write->accepted);
    EXPECT_EQ(reply.write->bytes, Bytes{2});
    EXPECT_EQ(smc.value("CH0B"), Bytes{0});
    smc.setRefusing("CH0B", false);
    smc.call(callRecord(writeValue, "CH0B", 1, {2}));
    EXPECT_EQ(smc.value("CH0B"), Bytes{2});
}

} // namespace
