/*
 * Tests the key controller directly, with no process in between. Its key table is built from a
 * named profile, and it is fed raw struct-call records made by callRecord. Each check reads three
 * things: the call's IOReturn status, the result byte in the output record, and the key's stored
 * value after the call. This shows how an info, read, write or index call is answered for present,
 * missing, refused and unwritable keys.
 */
#include "Controller.hpp"
#include "Profiles.hpp"

#include <gtest/gtest.h>

namespace {

using namespace macsim;
using namespace macsim::record;

// Starts from a zeroed record and fills it in: the key as a four-character code, the value size,
// the index and the command byte. The value bytes are copied in at field::bytes. A key-at-index
// call passes an empty key and sets only the index.
Record callRecord(uint8_t command, const std::string& key, uint32_t size = 0, Bytes bytes = {},
                  uint32_t index = 0) {
    Record r{};
    put32(r, field::key, fourCC(key));
    put32(r, field::valueSize, size);
    put32(r, field::index, index);
    r[field::command] = command;
    std::copy(bytes.begin(), bytes.end(), r.begin() + field::bytes);
    return r;
}

// Builds a controller from the keys of the named profile. The profile is looked up and
// dereferenced without a check, so every name used here must exist.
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
    // Holds nullopt when the profile has no such key. Otherwise it holds the expected value: a
    // refused write must leave the old value in place.
    std::optional<Bytes> after; // the key's value after the call
};

TEST(Controller, StructCallCommandsSizesAndResultByte) {
    // In the closed-key cases the call itself fails with kIOReturnNotPrivileged and the result
    // byte is still resultDone. A command number of 7 is unknown and gets kIOReturnBadArgument.
    // Writes of the wrong size, or to a sensor key, complete the call but carry a refusal in the
    // result byte.
    const Case cases[] = {
        {"info gives size and type",
         "single-key",
         Command::keyInfo,
         "CHTE",
         0,
         {},
         0,
         resultDone,
         Bytes{0, 0, 0, 0}},
        {"write of the key's size",
         "single-key",
         Command::writeValue,
         "CHTE",
         4,
         {1, 0, 0, 0},
         0,
         resultDone,
         Bytes{1, 0, 0, 0}},
        {"write shorter than the key",
         "single-key",
         Command::writeValue,
         "CHTE",
         2,
         {1, 0},
         0,
         resultBadSize,
         Bytes{0, 0, 0, 0}},
        {"write longer than the key",
         "key-pair",
         Command::writeValue,
         "CH0B",
         4,
         {2, 0, 0, 0},
         0,
         resultBadSize,
         Bytes{0}},
        {"sensor keys refuse writes",
         "single-key",
         Command::writeValue,
         "AC-W",
         1,
         {0},
         0,
         resultNotWritable,
         Bytes{0}},
        {"info on a missing key",
         "single-key",
         Command::keyInfo,
         "CH0B",
         0,
         {},
         0,
         resultNoKey,
         std::nullopt},
        {"read of a missing key",
         "key-pair",
         Command::readValue,
         "CHTE",
         0,
         {},
         0,
         resultNoKey,
         std::nullopt},
        {"write of a missing key",
         "firmware-band",
         Command::writeValue,
         "CHIE",
         1,
         {8},
         0,
         resultNoKey,
         std::nullopt},
        {"closed inhibit key reads empty",
         "native-limit",
         Command::keyInfo,
         "CHTE",
         0,
         {},
         0,
         resultDone,
         Bytes{}},
        {"closed band key fails the call",
         "native-limit",
         Command::readValue,
         "bfF0",
         0,
         {},
         platform::kIOReturnNotPrivileged,
         resultDone,
         Bytes{0}},
        {"closed band key refuses writes",
         "locked",
         Command::writeValue,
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
    // Every case gets a fresh controller, so a write in one case never shows up in another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Controller smc = controllerOf(c.profile);
        auto reply = smc.call(callRecord(c.command, c.key, c.size, c.bytes));
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.output[field::result], c.result);
        EXPECT_EQ(smc.value(c.key), c.after);
    }
}

TEST(Controller, InfoAndReadFillTheRecord) {
    Controller smc = controllerOf("firmware-band");
    // store sets the value directly, without a call, so that the info and read calls that follow
    // have a known value to report.
    smc.store("bfD0", {80, 0, 0, 0});
    auto info = smc.call(callRecord(Command::keyInfo, "bfD0"));
    EXPECT_EQ(get32(info.output, field::valueSize), 4u);
    EXPECT_EQ(fourCCName(get32(info.output, field::valueType)), "ui32");
    // The read reports the key back in field::key and puts the stored value's first byte, 80, at
    // field::bytes.
    auto read = smc.call(callRecord(Command::readValue, "bfD0", 4));
    EXPECT_EQ(read.output[field::bytes], 80);
    EXPECT_EQ(get32(read.output, field::key), fourCC("bfD0"));
}

// Key-at-index calls for indices 0 to n-1 must return the keys in the same order as names(). Index
// n, one past the end, must not report done.
TEST(Controller, KeyAtIndexWalksTheTableAndEndsWithAResult) {
    Controller smc = controllerOf("single-key");
    auto names = smc.names();
    std::vector<std::string> walked;
    for (uint32_t i = 0; i < names.size(); ++i) {
        auto reply = smc.call(callRecord(Command::keyAtIndex, "", 0, {}, i));
        ASSERT_EQ(reply.output[field::result], resultDone);
        walked.push_back(fourCCName(get32(reply.output, field::key)));
    }
    EXPECT_EQ(walked, names);
    auto past = smc.call(callRecord(Command::keyAtIndex, "", 0, {}, static_cast<uint32_t>(names.size())));
    EXPECT_NE(past.output[field::result], resultDone);
}

TEST(Controller, ARefusingKeyKeepsItsValueAndLogsTheAttempt) {
    Controller smc = controllerOf("key-pair");
    // While CH0B is refusing, a write fails but is still logged: reply.write holds the attempted
    // bytes, marked as not accepted, and the value stays at 0. Once refusing is cleared, the same
    // write lands.
    smc.setRefusing("CH0B", true);
    auto reply = smc.call(callRecord(Command::writeValue, "CH0B", 1, {2}));
    EXPECT_NE(reply.output[field::result], resultDone);
    ASSERT_TRUE(reply.write);
    EXPECT_FALSE(reply.write->accepted);
    EXPECT_EQ(reply.write->bytes, Bytes{2});
    EXPECT_EQ(smc.value("CH0B"), Bytes{0});
    smc.setRefusing("CH0B", false);
    smc.call(callRecord(Command::writeValue, "CH0B", 1, {2}));
    EXPECT_EQ(smc.value("CH0B"), Bytes{2});
}

} // namespace
