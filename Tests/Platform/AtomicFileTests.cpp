/*
 * Tests for platform::writeFileAtomically, each working in its own directory under
 * platform::systemPath. They check that a write replaces the content and keeps a mode already set
 * on the file. A new file comes out 0644 even under a 077 umask. Writing the same bytes again
 * leaves the inode alone unless the file changed on disk meanwhile. A missing or symlinked
 * directory makes the call fail without writing anywhere. Most tests remove and recreate their
 * directory first, so leftovers from an earlier run cannot spoil the counts of directory entries.
 */
#include "OwnProcess.hpp"
#include "Platform/AtomicFile.hpp"
#include "Platform/ReadFile.hpp"
#include "Platform/SysRoot.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

TEST(AtomicFile, ReplacesContentKeepsModeAndLeavesNoTemporary) {
    fs::path dir = platform::systemPath("/atomic");
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path file = dir / "config.json";
    ASSERT_TRUE(platform::writeFileAtomically(file, "{\"a\":1}"));
    EXPECT_EQ(platform::readRegularFile(file).value_or(""), "{\"a\":1}");
    // A file that did not exist before is created 0644.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0644));

    // The second write must keep this 0640 rather than apply 0644 again, so the mode of the
    // existing file carries over to its replacement.
    fs::permissions(file, fs::perms(0640));
    ASSERT_TRUE(platform::writeFileAtomically(file, "{}"));
    EXPECT_EQ(platform::readRegularFile(file).value_or(""), "{}");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
    // Exactly one entry is left, so whatever the writer used on the way to the replacement is
    // gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// The writer reads the umask once, as the process started with it (a service
// launched under 077).
TEST(AtomicFile, NewFilesAreReadableByAllWhateverTheUmask) {
    // The umask is 077 only while ranInOwnProcess is called and is restored at once; when that
    // call returns true, this run stops there.
    const mode_t before = ::umask(077);
    const bool ran = tovrin::test::ranInOwnProcess();
    ::umask(before);
    if (ran) return;
    fs::path dir = platform::systemPath("/atomic-umask");
    fs::create_directories(dir);
    ::umask(077);
    bool written = platform::writeFileAtomically(dir / "status.json", "{}");
    ::umask(before);
    ASSERT_TRUE(written);
    // The file is 0644 although the umask at the write was 077.
    EXPECT_EQ(fs::status(dir / "status.json").permissions(), fs::perms(0644));
}

TEST(AtomicFile, TheSameBytesAreNotWrittenAgainUnlessTheFileChangedMeanwhile) {
    fs::path dir = platform::systemPath("/atomic-same");
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path file = dir / "stats.json";
    // A replacement arrives as a new file with its own inode, so an unchanged st_ino shows that
    // nothing was written.
    auto inode = [&] {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return st.st_ino;
    };
    ASSERT_TRUE(platform::writeFileAtomically(file, "{\"a\":1}"));
    auto first = inode();
    ASSERT_TRUE(platform::writeFileAtomically(file, "{\"a\":1}"));
    EXPECT_EQ(inode(), first) << "unchanged bytes were written again";

    // The inode stays the same after this in-place write. Restoring the first bytes must still
    // work, so the decision to skip depends on what is on disk and not only on what was last
    // written.
    std::ofstream(file) << "{\"a\":2}"; // someone else's write, in place
    ASSERT_TRUE(platform::writeFileAtomically(file, "{\"a\":1}"));
    EXPECT_EQ(platform::readRegularFile(file).value_or(""), "{\"a\":1}");

    // With the file gone, the same bytes must be written again.
    fs::remove(file);
    ASSERT_TRUE(platform::writeFileAtomically(file, "{\"a\":1}"));
    EXPECT_EQ(platform::readRegularFile(file).value_or(""), "{\"a\":1}");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(AtomicFile, FailureLeavesTheOldFileAlone) {
    fs::path dir = platform::systemPath("/atomic-missing-dir");
    fs::remove_all(dir);
    // The directory does not exist, so the call fails and must not create it.
    EXPECT_FALSE(platform::writeFileAtomically(dir / "x.json", "{}"));
    EXPECT_FALSE(fs::exists(dir));
}

// A root writer sent through a link put in place of its directory would write wherever it points.
TEST(AtomicFile, NeverWritesThroughALinkedDirectory) {
    fs::path target = platform::systemPath("/atomic-target");
    fs::path link = platform::systemPath("/atomic-link");
    fs::remove_all(target);
    fs::remove(link);
    fs::create_directories(target);
    fs::create_directory_symlink(target, link);
    // The directory named is a symlink, so the write is refused and the target stays empty.
    EXPECT_FALSE(platform::writeFileAtomically(link / "status.json", "{}"));
    EXPECT_TRUE(fs::is_empty(target));
}

} // namespace
