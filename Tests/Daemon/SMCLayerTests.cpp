/*
 * Tests the low SMC layer against the fake controller: packing four-character key names into
 * 32-bit codes, reading and writing keys with their status codes, the readKey and writeKey
 * wrappers built on them, and naming keys by index. SetUp clears the fake and sets the shared
 * connection handle that every call passes.
 */
#include "FakeController.hpp"
#include "Shared/SMC/SMC.hpp"
#include "Shared/SMC/SMCKeys.hpp"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

struct SMCLayer : ::testing::Test {
    void SetUp() override {
        fake::reset();
        gConn = 7;
    }
};

TEST_F(SMCLayer, PacksTheFirstCharacterIntoTheHighByte) {
    // The first character lands in the top byte: "C" is 0x43, so CHTE packs as 0x43, 0x48, 0x54,
    // 0x45 from high byte to low.
    EXPECT_EQ(smc::packKey("CHTE"), 0x43485445u);
    EXPECT_EQ(smc::packKey("AC-W"), 0x41432D57u);
}

TEST_F(SMCLayer, ReadsAKeyAsItsSizedValue) {
    fake::controller().set("CHTE", {1, 0, 0, 0});
    fake::controller().set("CHSC", {});
    EXPECT_EQ(readKey("CHTE"), (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(readKey("CHSC"), Bytes{}); // exists, but nothing to read
    EXPECT_EQ(readKey("CH0B"), std::nullopt);
    // A three-character name gives nothing, just as an unknown key does.
    EXPECT_EQ(readKey("CHT"), std::nullopt);
}

TEST_F(SMCLayer, ReadingFillsTheRecordAndReportsAMissingKeyAsNotFound) {
    fake::controller().set("TB0T", {0x00, 0x00, 0x20, 0x42});
    smc::Reading reading;
    ASSERT_EQ(smc::SMCReadKey(gConn, smc::packKey("TB0T"), reading), platform::kIOReturnSuccess);
    EXPECT_EQ(reading.key, smc::packKey("TB0T"));
    EXPECT_EQ(reading.valueSize, 4u);
    EXPECT_EQ(reading.bytes[3], 0x42);
    // The reading records the packed key and the value's size along with its bytes, so the fourth
    // byte checked here is the last of the four set.
    EXPECT_EQ(smc::SMCReadKey(gConn, smc::packKey("XXXX"), reading), platform::kIOReturnNotFound);
    EXPECT_EQ(reading.valueSize, 0u) << "a failed read leaves no stale value behind";
}

TEST_F(SMCLayer, WriteStatusCodes) {
    auto& mac = fake::controller();
    mac.set("CH0B", {0});
    mac.set("CHIE", {0});
    mac.keys["CHIE"].refusesWrites = true;
    struct Case {
        const char* key;
        Bytes value;
        platform::IOReturn status;
    } cases[] = {
        {"CH0B", {2}, platform::kIOReturnSuccess},
        {"CH0B", {2, 0}, platform::kIOReturnBadArgument}, // wrong length for the key
        {"CH0B", {}, platform::kIOReturnBadArgument},
        {"CHIE", {8}, platform::kIOReturnError},    // the controller refused
        {"CH0C", {2}, platform::kIOReturnNotFound}, // no such key
    };
    // Writes are checked before they reach the controller: a length that differs from the key's
    // stored size is a bad argument, and an unknown key is not found. A refusal by the controller
    // comes back as a general error.
    for (const auto& c : cases)
        EXPECT_EQ(smc::SMCWriteKey(gConn, smc::packKey(c.key), c.value), c.status)
            << c.key << " " << c.value.size();
    ASSERT_EQ(mac.writes.size(), 1u) << "only the well-formed write reaches the controller";
    EXPECT_EQ(mac.writes[0], (std::pair<std::string, Bytes>{"CH0B", {2}}));
}

TEST_F(SMCLayer, AValueLongerThanThirtyTwoBytesNeverReachesTheController) {
    fake::controller().set("LONG", Bytes(33, 0));
    // 33 bytes is over the 32-byte limit, so the write fails before any controller call, even
    // though the length matches the key's stored size. writeKey reports the same refusal as false.
    EXPECT_EQ(smc::SMCWriteKey(gConn, smc::packKey("LONG"), Bytes(33, 1)), platform::kIOReturnBadArgument);
    EXPECT_EQ(fake::controller().calls, 0);
    EXPECT_FALSE(writeKey("LONG", Bytes(33, 1)));
}

TEST_F(SMCLayer, KeyAtIndexNamesTheKey) {
    fake::controller().set("ACLC", {0});
    fake::controller().set("CHTE", {0, 0, 0, 0});
    std::array<char, 5> name{'x', 'x', 'x', 'x', 'x'};
    // ACLC and CHTE are the only keys, so index 1 names CHTE. EXPECT_STREQ also proves a
    // terminator was written over the x filler in the fifth slot.
    EXPECT_EQ(smc::SMCKeyAtIndex(gConn, 1, name), platform::kIOReturnSuccess);
    EXPECT_STREQ(name.data(), "CHTE");
}

} // namespace
