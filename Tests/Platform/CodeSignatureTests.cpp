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
    ASSERT_EQ(st.st_uid, 0u) << "the build is root's";
    auto written = self;
    written.stamp.modified += 1;
    auto another = self;
    another.stamp.inode += 1;
    const auto now = std::chrono::steady_clock::now();
    struct Case {
        const char* what;
        codesign::ProgramId program;
        std::chrono::steady_clock::time_point until;
        std::string reason;
        bool kept;
        bool rootsChange = false;
    } cases[] = {
        {"written since it was checked, by root alone", written, now + std::chrono::minutes(1),
         "/tests/self changed before it was read", false, true},
        {"another file since it was checked", another, now + std::chrono::minutes(1),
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
        EXPECT_EQ(refusal.rootsChange, c.rootsChange) << c.what;
        EXPECT_EQ(cache.has(c.program.stamp), c.kept) << c.what;
    }
}

// A version of a file is what a write changes and its owner could set back:
// a file of root's is the same version whatever its change time says.
TEST(CodeSignature, AVersionIsWhatOnlyItsOwnerCouldHideAWriteOf) {
    auto version = [](uid_t owner, mode_t mode, std::int64_t modified, std::int64_t changed) {
        struct stat st {};
        st.st_dev = 1;
        st.st_ino = 2;
        st.st_size = 4096;
        st.st_uid = owner;
        st.st_mode = S_IFREG | mode;
        st.st_mtim = {modified, 0};
        st.st_ctim = {changed, 0};
        return codesign::stampOf(st);
    };
    const auto root = version(0, 0755, 10, 10);
    struct Case {
        const char* what;
        codesign::FileStamp now;
        bool same;
        bool rootAlone; // could have been changed so by root alone
    } cases[] = {
        {"root's, linked or unlinked since", version(0, 0755, 10, 11), true, true},
        {"root's, written since", version(0, 0755, 11, 11), false, true},
        {"root's, writable by its group", version(0, 0775, 10, 11), false, false},
        {"another user's now", version(nobody, 0755, 10, 11), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.now == root, c.same) << c.what;
        EXPECT_EQ(codesign::changedByRootAlone(root, c.now), c.rootAlone) << c.what;
    }
    // Another user's file, linked since: its owner may have written it and set its time back.
    EXPECT_NE(version(nobody, 0755, 10, 10), version(nobody, 0755, 10, 11));
    auto elsewhere = root;
    elsewhere.inode += 1;
    EXPECT_FALSE(codesign::changedByRootAlone(root, elsewhere));
}

// The program a process runs, as the door sees it (from the kernel's copy of
// its attributes) and as a check does (through the file), is one version, and
// stays it while another name for it is made and removed.
TEST(CodeSignature, ALinkToAProgramOfRootsLeavesItsVersion) {
    struct stat st {};
    ASSERT_EQ(::stat("/proc/self/exe", &st), 0);
    const auto running = codesign::runningProgram(::getpid());
    ASSERT_TRUE(running);
    EXPECT_EQ(running->stamp, codesign::stampOf(st));
    const auto link = running->path + ".link";
    ASSERT_EQ(::link(running->path.c_str(), link.c_str()), 0) << std::strerror(errno);
    const auto linked = codesign::runningProgram(::getpid());
    ::unlink(link.c_str());
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->stamp, running->stamp);
    EXPECT_EQ(codesign::runningProgram(::getpid())->stamp, running->stamp);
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
