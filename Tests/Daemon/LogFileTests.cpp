/*
 * Tests the daemon's log: each line is a second-precision UTC stamp, two spaces and the message;
 * log() echoes to stdout and appends to the file; rotation keeps a single daemon.log.1 under a
 * size cap; permission repair never follows links; the log refuses to write through a link or wait
 * on a FIFO; and after a purge lines go to stdout only. Each test first calls LogFile::reset to
 * point the log at a fresh directory and cap.
 */
#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "TestDir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// lstat reports the path itself, so a symlink's target is never looked at.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(LogFile, LineIsUtcStampTwoSpacesMessage) {
    struct Case {
        double at;
        const char* message;
        const char* line;
    };
    // Fractions of a second are cut, not rounded (.999 stays :05). Time 0 gives the epoch, and
    // multibyte message bytes pass through unchanged.
    const Case cases[] = {
        {1773480605.0, "stats reset", "2026-03-14T09:30:05Z  stats reset\n"},
        {1773480605.999, "x", "2026-03-14T09:30:05Z  x\n"},
        {0, "", "1970-01-01T00:00:00Z  \n"},
        {1773480605.0, "⚠️ adapter — cut", "2026-03-14T09:30:05Z  ⚠️ adapter — cut\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogFile::line(c.at, c.message), c.line) << c.message;
}

TEST(LogFile, LogEchoesTheLineAndAppendsIt) {
    auto dir = TestDir().host / "Logs" / "Tovrin";
    LogFile::reset(dir, LogFile::defaultCap);
    // Under umask 077 new files would be private, so the mode checks below show the modes don't
    // depend on the umask.
    mode_t before = ::umask(077);
    testing::internal::CaptureStdout();
    log("first");
    log("second");
    std::string echoed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(slurp(dir / "daemon.log"), echoed);
    EXPECT_THAT(echoed, testing::MatchesRegex("[0-9T:-]+Z  first\n[0-9T:-]+Z  second\n"));
    ::umask(before);
    EXPECT_EQ(modeOf(dir), 0755u);
    EXPECT_EQ(modeOf(dir.parent_path()), 0755u);
    EXPECT_EQ(modeOf(dir / "daemon.log"), 0644u);
}

TEST(LogFile, RotatesBeforeTheLineThatWouldPassTheCap) {
    auto dir = TestDir().host;
    // The size already on disk counts toward the cap.
    spit(dir / "daemon.log", std::string(100, 'a'));
    spit(dir / "daemon.log.1", "older");
    LogFile::reset(dir, 200);
    LogFile::append(std::string(50, 'b'));
    EXPECT_EQ(fs::file_size(dir / "daemon.log"), 150u);

    std::string line(150, 'c');
    // 150 + 150 passes 200, so the current file moves to daemon.log.1, replacing "older", and the
    // line starts a new file.
    LogFile::append(line); // 150 + 150 > 200
    EXPECT_EQ(slurp(dir / "daemon.log"), line);
    EXPECT_EQ(slurp(dir / "daemon.log.1"), std::string(100, 'a') + std::string(50, 'b'));

    // A line longer than the cap still gets a file of its own. The next append rotates that file
    // out, and no second backup is made.
    LogFile::append(std::string(300, 'd')); // longer than the cap alone: its own file
    LogFile::append("e");
    EXPECT_EQ(slurp(dir / "daemon.log.1"), std::string(300, 'd'));
    EXPECT_EQ(slurp(dir / "daemon.log"), "e");
    EXPECT_FALSE(fs::exists(dir / "daemon.log.2"));
}

TEST(LogFile, RepairsModesWithoutFollowingLinks) {
    auto dir = TestDir().host / "Tovrin";
    fs::create_directories(dir);
    auto elsewhere = dir.parent_path() / "elsewhere.txt";
    spit(elsewhere, "");
    ::chmod(elsewhere.c_str(), 0600);
    spit(dir / "daemon.log", "");
    spit(dir / "daemon.log.1", "");
    ::chmod(dir.c_str(), 0700);
    ::chmod((dir / "daemon.log").c_str(), 0600);
    ::chmod((dir / "daemon.log.1").c_str(), 0644);
    fs::create_symlink(elsewhere, dir / "daemon.err.log");

    LogFile::reset(dir, LogFile::defaultCap);
    auto repairs = LogFile::repairPermissions();
    // The directory is reported by its full path and comes first, then files by name. daemon.log.1
    // was already 0644, and the linked file's target keeps 0600.
    EXPECT_EQ(repairs, (std::vector<std::string>{dir.string() + " 700 → 755", "daemon.log 600 → 644"}));
    EXPECT_EQ(modeOf(dir), 0755u);
    EXPECT_EQ(modeOf(dir / "daemon.log"), 0644u);
    EXPECT_EQ(modeOf(elsewhere), 0600u);
    EXPECT_TRUE(LogFile::repairPermissions().empty());

    // The service's own log directory is named as on the Mac, whatever the system root.
    auto own = platform::systemPath("/Library/Logs/Tovrin");
    fs::remove_all(own);
    fs::create_directories(own);
    ::chmod(own.c_str(), 0700);
    LogFile::reset(own, LogFile::defaultCap);
    // The reported name is the Mac path, not the system-root path.
    EXPECT_EQ(LogFile::repairPermissions(), std::vector<std::string>{"/Library/Logs/Tovrin 700 → 755"});

    // A linked log directory is left alone too.
    auto linked = dir.parent_path() / "linked";
    fs::create_symlink(dir, linked);
    ::chmod(dir.c_str(), 0700);
    LogFile::reset(linked, LogFile::defaultCap);
    // A directory reached through a symlink keeps its 0700 mode.
    EXPECT_TRUE(LogFile::repairPermissions().empty());
    EXPECT_EQ(modeOf(dir), 0700u);
}

TEST(LogFile, NeverWritesThroughALinkedLogFile) {
    auto dir = TestDir().host;
    auto target = dir / "target";
    spit(target, "keep");
    fs::create_symlink(target, dir / "daemon.log");
    LogFile::reset(dir, LogFile::defaultCap);
    LogFile::append("line\n");
    EXPECT_EQ(slurp(target), "keep");
}

TEST(LogFile, APipeInPlaceOfTheLogIsNeverWaitedOn) {
    auto dir = TestDir().host;
    // With no reader, opening a pipe for writing would wait for ever, and the
    // service with it.
    ASSERT_EQ(::mkfifo((dir / "daemon.log").c_str(), 0644), 0);
    LogFile::reset(dir, LogFile::defaultCap);
    // open gives nullopt rather than blocking on the FIFO.
    EXPECT_EQ(LogFile::open(), std::nullopt);
    LogFile::append("line\n"); // returns, the line lost
}

TEST(LogFile, AfterAPurgeLinesGoToStandardOutputOnly) {
    auto dir = TestDir().host / "Logs";
    LogFile::reset(dir, LogFile::defaultCap);
    gPurged = true;
    testing::internal::CaptureStdout();
    log("purged");
    std::string echoed = testing::internal::GetCapturedStdout();
    gPurged = false;
    EXPECT_THAT(echoed, testing::EndsWith("  purged\n"));
    // A purge stops even the log directory from being created.
    EXPECT_FALSE(fs::exists(dir));
}

} // namespace
