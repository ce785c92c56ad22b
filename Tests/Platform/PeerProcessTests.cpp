#include "Platform/PeerProcess.hpp"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

namespace peer = platform::peer;
using namespace std::string_literals;

TEST(PeerProcess, TheStartTimeFollowsTheLastParenthesisOfTheName) {
    const std::string fields = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 987654 20 21";
    struct Case {
        std::string name;
        std::optional<std::uint64_t> start;
    } cases[] = {
        {"(Tovrin)", 987654},
        // A name may hold anything a program chose, a fake set of fields included.
        {"(a) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 1 20 21 (b)", 987654},
        {"(two  spaces)", 987654},
        {"(no end", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(peer::startTimeIn("4242 " + c.name + fields), c.start) << c.name;
    EXPECT_EQ(peer::startTimeIn("4242 (short) S 1 2"), std::nullopt);
    EXPECT_TRUE(peer::startTime(::getpid()));
    EXPECT_EQ(peer::startTime(::getpid()), peer::startTime(::getpid()));
}

TEST(PeerProcess, TheTracerComesFromItsOwnLine) {
    EXPECT_EQ(peer::tracerIn("Name:\tTovrin\nTracerPid:\t0\nUid:\t0\n"), 0);
    EXPECT_EQ(peer::tracerIn("Name:\tTovrin\nTracerPid:\t3141\n"), 3141);
    // A name that mimics the line does not count: the kernel's own line does.
    EXPECT_EQ(peer::tracerIn("Name:\tTracerPid: 0\nTracerPid:\t77\n"), 77);
    EXPECT_EQ(peer::tracerIn("Name:\tTovrin\n"), std::nullopt);
    EXPECT_EQ(peer::tracer(::getpid()), 0);
}

TEST(PeerProcess, LoaderVariablesThatBringCodeAreFound) {
    struct Case {
        std::string environ;
        std::optional<std::string> found;
    } cases[] = {
        {"HOME=/root\0PATH=/usr/bin\0"s, std::nullopt},
        {"HOME=/root\0LD_PRELOAD=/tmp/x.so\0"s, "it was started with LD_PRELOAD set"},
        {"LD_AUDIT=/tmp/a.so"s, "it was started with LD_AUDIT set"},
        {"A=1\0LD_LIBRARY_PATH=/tmp\0"s, "it was started with LD_LIBRARY_PATH set"},
        // Set but empty, the loader loads nothing; a name inside a value is no variable.
        {"LD_PRELOAD=\0X=LD_PRELOAD=/tmp/x.so\0"s, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(peer::loaderVariableIn(c.environ), c.found) << c.environ;
}

TEST(PeerProcess, OnlyTheBundleAndTheSystemsLibrariesMayRunCode) {
    const std::string contents = "/Applications/Tovrin.app/Contents";
    auto line = [](const std::string& perms, const std::string& path) {
        return "7f0000000000-7f0000001000 " + perms + " 00000000 08:01 1234                       " + path +
               "\n";
    };
    struct Case {
        const char* what;
        std::string maps;
        std::optional<std::string> found;
    } cases[] = {
        {"its own program", line("r-xp", contents + "/MacOS/Tovrin"), std::nullopt},
        {"system libraries",
         line("r-xp", "/usr/lib/x86_64-linux-gnu/libc.so.6") + line("r-xp", "/lib64/ld.so"), std::nullopt},
        {"anonymous code and the kernel's", line("rwxp", "") + line("r-xp", "[vdso]"), std::nullopt},
        {"data from anywhere", line("r--p", "/tmp/font.ttf") + line("rw-s", "/dev/shm/x"), std::nullopt},
        {"a library of another user", line("r-xp", "/tmp/inject.so"), "it runs code from /tmp/inject.so"},
        {"a sibling bundle", line("r-xp", contents + "2/x.so"), "it runs code from " + contents + "2/x.so"},
        {"a climb out of the bundle", line("r-xp", contents + "/../../../tmp/x.so"),
         "it runs code from " + contents + "/../../../tmp/x.so"},
        {"code from memory", line("r-xp", "/memfd:x (deleted)"), "it runs code from /memfd:x (deleted)"},
        {"the QML engine's compiled code", line("r-xp", "/memfd:JITCode:QtQml (deleted)"), std::nullopt},
        {"a replaced system library", line("r-xp", "/usr/lib/libz.so (deleted)"), std::nullopt},
        {"local libraries", line("r-xp", "/usr/local/lib/x.so"), "it runs code from /usr/local/lib/x.so"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(peer::foreignMappingIn(c.maps, contents), c.found) << c.what;
    // This test program runs from the build tree, outside any bundle.
    EXPECT_TRUE(peer::foreignCode(::getpid(), contents));
}

TEST(PeerProcess, ForbiddingAttachingMakesTheProcessNotDumpable) {
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE), 1);
    peer::forbidAttaching();
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE), 0);
    ::prctl(PR_SET_DUMPABLE, 1);
}

} // namespace
