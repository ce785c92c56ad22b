#include "Platform/CodeSignature.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace codesign = platform::codesign;

codesign::Signature daemonSignature() {
    std::ifstream in(TOVRIN_DAEMON_SIGNATURE);
    std::stringstream text;
    text << in.rdbuf();
    auto signature = codesign::parse(text.str());
    EXPECT_TRUE(signature) << "the build signs the service";
    return signature.value_or(codesign::Signature{});
}

TEST(CodeSignature, ASignatureStandsOnlyAsTheKeySignedIt) {
    const auto genuine = daemonSignature();
    EXPECT_TRUE(codesign::selfConsistent(genuine));
    EXPECT_EQ(genuine.identifier, "com.tovrin.daemon");

    // Each field changed after signing: another team claimed with the same key,
    // another identifier, another file.
    auto otherTeam = genuine;
    otherTeam.teamIdentifier = "ABCDE12345";
    auto otherIdentifier = genuine;
    otherIdentifier.identifier = "com.tovrin.Tovrin";
    auto otherFile = genuine;
    otherFile.sha256[0] = otherFile.sha256[0] == '0' ? '1' : '0';
    for (const auto& forged : {otherTeam, otherIdentifier, otherFile})
        EXPECT_FALSE(codesign::selfConsistent(forged)) << codesign::serialise(forged);
}

TEST(CodeSignature, OnlyWholeSignaturesParse) {
    auto text = codesign::serialise(daemonSignature());
    EXPECT_EQ(codesign::parse(text), daemonSignature());
    for (std::string bad :
         {std::string("[]"), std::string("{}"), text.substr(0, text.size() / 2),
          std::string(
              R"({"identifier":"x","teamIdentifier":"y","sha256":"00","publicKey":"00","signature":"00"})")})
        EXPECT_FALSE(codesign::parse(bad)) << bad;
}

TEST(CodeSignature, SignaturesLiveBesideTheBundlesPrograms) {
    EXPECT_EQ(codesign::signaturePath("/Applications/Tovrin.app/Contents/MacOS/Tovrin"),
              "/Applications/Tovrin.app/Contents/_CodeSignature/Tovrin.sig");
    EXPECT_EQ(codesign::signaturePath("/usr/bin/sleep"), std::nullopt);
    EXPECT_EQ(codesign::signaturePath("/tmp/MacOS/Tovrin"), std::nullopt);
}

constexpr uid_t nobody = 65534;

TEST(CodeSignature, AProgramOutsideABundleHasNoIdentity) {
    EXPECT_EQ(codesign::ownIdentity(), std::nullopt);
    codesign::Identity team{"com.tovrin.Tovrin", "X", std::string(64, '0')};
    codesign::HashCache hashes;
    EXPECT_TRUE(std::holds_alternative<codesign::Refusal>(
        codesign::checkProcess(::getpid(), ::getuid(), "com.tovrin.Tovrin", team, hashes)));
    EXPECT_TRUE(std::holds_alternative<codesign::Refusal>(
        codesign::checkProcess(0, ::getuid(), "com.tovrin.Tovrin", team, hashes)));
}

// What a signature file's absence says holds until one is put there; a file
// that could not be opened for want of a descriptor, or for an input error,
// says nothing of the program.
TEST(CodeSignature, OnlyAMissingSignatureIsJudgedMissing) {
    struct Case {
        int error;
        bool missing;
    } cases[] = {
        {ENOENT, true}, {ENOTDIR, true}, {EMFILE, false}, {ENFILE, false},
        {EIO, false},   {ENOMEM, false}, {EACCES, false}, {EINTR, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codesign::signatureMissing(c.error), c.missing) << std::strerror(c.error);
}

// A read of this test's own program, as an unread check of it would ask:
// only a read that ends on the file checked says anything for good, and only
// a hash read whole is kept.
TEST(CodeSignature, AReadJudgesOnlyTheFileCheckedReadWhole) {
    struct stat st {};
    ASSERT_EQ(::stat("/proc/self/exe", &st), 0);
    const codesign::ProgramId self{codesign::stampOf(st), "/tests/self"};
    auto changed = self;
    changed.stamp.changed += 1;
    const auto now = std::chrono::steady_clock::now();
    struct Case {
        const char* what;
        codesign::ProgramId program;
        std::chrono::steady_clock::time_point until;
        std::string reason;
        bool kept;
    } cases[] = {
        {"written since it was checked", changed, now + std::chrono::minutes(1),
         "/tests/self changed before it was read", false},
        {"not read in time", self, now - std::chrono::seconds(1), "/tests/self cannot be read in time",
         false},
        {"read whole, not the signed file", self, now + std::chrono::minutes(1),
         "/tests/self has changed since it was signed", true},
    };
    for (const auto& c : cases) {
        codesign::HashCache cache;
        codesign::Signature other;
        other.sha256 = std::string(64, '0');
        const codesign::Unread unread{::getpid(), c.program, other};
        auto read = codesign::readProgram(unread, ::getuid(), cache, c.until);
        ASSERT_TRUE(std::holds_alternative<codesign::Refusal>(read)) << c.what;
        const auto& refusal = std::get<codesign::Refusal>(read);
        EXPECT_EQ(refusal.reason, c.reason) << c.what;
        EXPECT_EQ(refusal.program.has_value(), c.kept) << c.what;
        EXPECT_EQ(cache.has(c.program.stamp), c.kept) << c.what;
    }
}

// Each user keeps the hashes of its last few programs: another user's many
// reads never push out the application's.
TEST(HashCache, AUsersHashesAreItsOwnToLetGo) {
    codesign::HashCache cache;
    auto file = [](ino_t inode) { return codesign::FileStamp{1, inode, 4096, 1, 1}; };
    constexpr uid_t application = 501;
    cache.keep(file(1), application, "app");
    for (ino_t inode = 100; inode < 200; ++inode)
        cache.keep(file(inode), nobody, "copy");
    EXPECT_EQ(cache.known(file(1), application), "app");
    EXPECT_EQ(cache.known(file(199), 1000), "copy"); // anyone may use a hash read
    EXPECT_FALSE(cache.has(file(100)));
    // The application's user's own: its fifth program lets its first go.
    for (ino_t inode = 2; inode <= 5; ++inode)
        cache.keep(file(inode), application, "update");
    EXPECT_FALSE(cache.has(file(1)));
}

} // namespace
