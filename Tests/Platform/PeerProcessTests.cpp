/*
 * Tests for platform::peer, which judges another process from what it reads about it. The
 * functions ending in In take text as /proc presents it: the stat line for the start time, the
 * status lines for the tracer, NUL-separated environ for loader variables, and maps for executable
 * mappings. They are fed literal strings here. untrustedMapping decides whether one mapping is the
 * program or a root-controlled system library. foreignCode, foreignNamespace, peerHandle and
 * forbidAttaching run against this test process or against children forked by InNamespaces and
 * Connecting. Those helpers keep each child alive until its pipe is closed.
 */
#include "Platform/PeerProcess.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace peer = platform::peer;
using namespace std::string_literals;

TEST(PeerProcess, TheStartTimeFollowsTheLastParenthesisOfTheName) {
    // Counting from the pid, 987654 is field 22, the start time in the numbering of proc(5), with
    // the name as field 2.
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
    // Fields are counted from the last closing parenthesis, so the fake fields inside the second
    // name, with 1 where the start time goes, are skipped.
    for (const auto& c : cases)
        EXPECT_EQ(peer::startTimeIn("4242 " + c.name + fields), c.start) << c.name;
    // Too few fields after the name gives no start time.
    EXPECT_EQ(peer::startTimeIn("4242 (short) S 1 2"), std::nullopt);
    EXPECT_TRUE(peer::startTime(::getpid()));
    // Two readings for the same process agree.
    EXPECT_EQ(peer::startTime(::getpid()), peer::startTime(::getpid()));
}

TEST(PeerProcess, TheTracerComesFromItsOwnLine) {
    // Only the value on the TracerPid line is taken: 0 when untraced, or the tracer's pid.
    EXPECT_EQ(peer::tracerIn("Name:\tTovrin\nTracerPid:\t0\nUid:\t0\n"), 0);
    EXPECT_EQ(peer::tracerIn("Name:\tTovrin\nTracerPid:\t3141\n"), 3141);
    // A name that mimics the line does not count: the kernel's own line does.
    EXPECT_EQ(peer::tracerIn("Name:\tTracerPid: 0\nTracerPid:\t77\n"), 77);
    // Without a TracerPid line there is no answer.
    EXPECT_EQ(peer::tracerIn("Name:\tTovrin\n"), std::nullopt);
    // This test runs untraced, so its own tracer reads 0.
    EXPECT_EQ(peer::tracer(::getpid()), 0);
}

TEST(PeerProcess, LoaderVariablesThatBringCodeAreFound) {
    // The s-suffixed literals keep their embedded NULs, which separate the entries as in environ.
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
    // The reason names the first loader variable found with a non-empty value.
    for (const auto& c : cases)
        EXPECT_EQ(peer::loaderVariableIn(c.environ), c.found) << c.environ;
}

TEST(PeerProcess, OnlyFilesMappedExecutableAreRead) {
    // Only lines with r-x permissions and a path count. The read-only font, the anonymous rwxp
    // line, [vdso] and the shared rw-s file are skipped. A path with a space and a " (deleted)"
    // suffix is kept whole, and the last line needs no newline.
    const std::string maps = "7f00-7f01 r--p 00000000 08:01 11   /opt/font.ttf\n"
                             "7f01-7f02 r-xp 00001000 08:01 12   /usr/lib/libc.so.6\n"
                             "7f02-7f03 rwxp 00000000 00:00 0\n"
                             "7f03-7f04 r-xp 00000000 00:00 0    [vdso]\n"
                             "7f04-7f05 r-xp 00000000 08:01 13   /home/a b/x.so (deleted)\n"
                             "7f05-7f06 rw-s 00000000 00:01 14   /dev/shm/x";
    // Each expected mapping pairs the address range with its path.
    const std::vector<peer::ExecutableMapping> expected = {{"7f01-7f02", "/usr/lib/libc.so.6"},
                                                           {"7f04-7f05", "/home/a b/x.so (deleted)"}};
    EXPECT_EQ(peer::executableMappingsIn(maps), expected);
    // Empty text gives no mappings.
    EXPECT_TRUE(peer::executableMappingsIn("").empty());
}

TEST(PeerProcess, OnlyTheProgramAndRootsSystemLibrariesMayRunCode) {
    // A FileId is a device and an inode; the program is inode 100 on device 8.
    const peer::FileId program{8, 100};
    const std::string bundle = "/home/a/Copy.app/Contents";
    // A MappedFile is a file id, its owner's uid and its mode, as the examined file would report
    // them.
    auto file = [](ino_t inode, uid_t owner, mode_t mode) {
        return std::optional<peer::MappedFile>(peer::MappedFile{{8, inode}, owner, mode});
    };
    // Owned by root, mode 0644, on an inode other than the program's.
    const auto rootLibrary = file(7, 0, S_IFREG | 0644);
    struct Case {
        const char* what;
        std::string path;
        std::optional<peer::MappedFile> file;
        std::optional<std::string> found; // the reason's end, after "it runs code from <path>"
    } cases[] = {
        {"the signed program", bundle + "/MacOS/Tovrin", file(100, 1000, S_IFREG | 0755), std::nullopt},
        {"the signed program by another name", "/home/a/link", file(100, 1000, S_IFREG | 0755), std::nullopt},
        {"a system library", "/usr/lib/x86_64-linux-gnu/libc.so.6", rootLibrary, std::nullopt},
        {"a Qt plugin of the system", "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so",
         rootLibrary, std::nullopt},
        {"the loader", "/lib64/ld-linux-x86-64.so.2", rootLibrary, std::nullopt},
        {"a system library replaced by an update", "/usr/lib/libz.so (deleted)", rootLibrary, std::nullopt},
        {"the QML engine's compiled code", "/memfd:JITCode:QtQml (deleted)", std::nullopt, std::nullopt},
        {"a plugin inside the copied bundle", bundle + "/PlugIns/x.so", file(9, 1000, S_IFREG | 0755), ""},
        {"another file of the program's own bundle", bundle + "/Frameworks/x.so", rootLibrary, ""},
        {"a library of another user", "/tmp/inject.so", file(9, 1000, S_IFREG | 0755), ""},
        {"a root-owned file outside the library directories", "/usr/local/lib/x.so", rootLibrary, ""},
        {"a climb out of the library directories", "/usr/lib/../../tmp/x.so", rootLibrary, ""},
        {"code from memory", "/memfd:x (deleted)", file(9, 1000, S_IFREG | 0777), ""},
        {"a system library another user owns", "/usr/lib/x.so", file(9, 1000, S_IFREG | 0755),
         ", which root alone does not control"},
        {"a system library its group may write", "/usr/lib/x.so", file(9, 0, S_IFREG | 0664),
         ", which root alone does not control"},
        {"a system library anyone may write", "/lib/x.so", file(9, 0, S_IFREG | 0646),
         ", which root alone does not control"},
        {"a mapping that cannot be examined", "/usr/lib/x.so", std::nullopt, ", which cannot be examined"},
    };
    // From these cases: the program's inode is accepted under any name. Root-owned libraries are
    // accepted only under the system directories, never under the program's bundle, /usr/local or
    // a path climbing out with "..". A memfd is accepted only when it is the QML JIT. A system
    // library owned by another user or writable by its group or by others, or one that cannot be
    // examined, gets its own ending to the reason.
    for (const auto& c : cases) {
        // The reason is "it runs code from " plus the path plus the case's ending, or nothing when
        // the mapping is accepted.
        auto expected = c.found ? std::optional("it runs code from " + c.path + *c.found) : std::nullopt;
        EXPECT_EQ(peer::untrustedMapping({"7f00-7f01", c.path}, c.file, program), expected) << c.what;
    }
}

// This test program, as the running process it is: its program and the
// system's libraries are all it maps; named as another program, it is foreign.
TEST(PeerProcess, TheRunningProcessIsReadThroughItsOwnMappings) {
    // The test's own executable as device and inode, the identity foreignCode is asked to accept.
    struct stat st {};
    ASSERT_EQ(::stat("/proc/self/exe", &st), 0);
    EXPECT_EQ(peer::foreignCode(::getpid(), {st.st_dev, st.st_ino}), std::nullopt);
    // With the inode shifted by one the test's own program is no longer recognised, so a mapping
    // of it is reported by path.
    auto foreign = peer::foreignCode(::getpid(), {st.st_dev, st.st_ino + 1});
    ASSERT_TRUE(foreign);
    EXPECT_NE(foreign->reason.find("it runs code from /"), std::string::npos) << foreign->reason;
    // This reason is marked as lasting.
    EXPECT_TRUE(foreign->lasting);
}

// A child that enters new namespaces (and, for a pid namespace, forks into it),
// and stays until told to end.
class InNamespaces {
  public:
    // ready_ carries the pid of the process inside from the child to the test; the write end of
    // end_ stays with the test, and closing it gives EOF to every process waiting on end_[0]. The
    // parent closes the ends it does not use so that EOF can arrive.
    explicit InNamespaces(int flags) {
        if (::pipe(ready_) != 0 || ::pipe(end_) != 0) return;
        child_ = ::fork();
        if (child_ != 0) {
            ::close(ready_[1]);
            ::close(end_[0]);
            return;
        }
        ::close(ready_[0]);
        ::close(end_[1]);
        // If unshare fails the child exits without writing, pid() then reads EOF and returns 0,
        // and the test's ASSERT_GT catches it.
        if (::unshare(flags) != 0) _exit(1);
        pid_t inside = ::getpid();
        // unshare with CLONE_NEWPID moves only later children into the new pid namespace, so a
        // fork is needed for a process that is really inside. That grandchild blocks on end_ until
        // EOF.
        if (flags & CLONE_NEWPID) {
            inside = ::fork();
            if (inside == 0) {
                char byte = 0;
                (void)::read(end_[0], &byte, 1);
                _exit(0);
            }
        }
        // Still in the test's pid namespace itself, this process sees its child's pid as the test does.
        (void)::write(ready_[1], &inside, sizeof inside);
        // The child waits for the test to close end_, then reaps the grandchild. _exit keeps the
        // forked copy from running the test framework's exit handlers.
        char byte = 0;
        (void)::read(end_[0], &byte, 1);
        ::waitpid(-1, nullptr, 0);
        _exit(0);
    }
    // The child has closed its own copy of end_[1] before forking, so closing the test's copy ends
    // both the child and the grandchild before waitpid reaps the child.
    ~InNamespaces() {
        if (child_ <= 0) return;
        ::close(end_[1]);
        ::close(ready_[0]);
        ::waitpid(child_, nullptr, 0);
    }
    // The process in the namespaces, once there.
    pid_t pid() {
        // This blocks until the child writes the pid or exits; fork failure, a failed unshare or a
        // short read all give 0.
        pid_t inside = 0;
        if (child_ <= 0 || ::read(ready_[0], &inside, sizeof inside) != sizeof inside) return 0;
        return inside;
    }

  private:
    int ready_[2] = {-1, -1};
    int end_[2] = {-1, -1};
    pid_t child_ = -1;
};

TEST(PeerProcess, APeerInNamespacesOfItsOwnIsFound) {
    // The test process shares the namespaces it is compared with, so nothing is found.
    EXPECT_EQ(peer::foreignNamespace(::getpid()), std::nullopt);
    struct Case {
        int flags;
        std::string found;
    } cases[] = {
        {CLONE_NEWUSER, "it runs in a user namespace other than the service's"},
        {CLONE_NEWUSER | CLONE_NEWPID, "it runs in a pid namespace other than the service's"},
    };
    for (const auto& c : cases) {
        // Each child is destroyed at the end of its iteration, which ends it before the next case.
        InNamespaces child(c.flags);
        const pid_t pid = child.pid();
        ASSERT_GT(pid, 0) << c.found;
        EXPECT_EQ(peer::foreignNamespace(pid), peer::Unsafe{c.found});
    }
}

// A child that connects to `address`, then waits until told to end.
class Connecting {
  public:
    // The child connects and then blocks on go_ until EOF; a failed connect makes it exit with 1.
    explicit Connecting(const sockaddr_un& address, socklen_t length) {
        if (::pipe(go_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(go_[1]);
            int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) _exit(1);
            char byte = 0;
            (void)::read(go_[0], &byte, 1);
            _exit(0);
        }
        ::close(go_[0]);
    }
    ~Connecting() { end(); }
    pid_t pid() const { return pid_; }
    // Closing the write end gives the child EOF, so it exits and is reaped; pid_ becomes -1 so
    // that the destructor does not wait a second time.
    void end() {
        if (pid_ <= 0) return;
        ::close(go_[1]);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    int go_[2] = {-1, -1};
    pid_t pid_ = -1;
};

TEST(PeerProcess, AHandleNamesTheProcessThatConnectedUntilItEnds) {
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A length covering only the family asks Linux to autobind an abstract name; getsockname then
    // reads that name back for the children to connect to.
    socklen_t length = sizeof(sa_family_t); // a name the kernel chooses
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), length), 0);
    length = sizeof address;
    ASSERT_EQ(::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_EQ(::listen(listening, 4), 0);

    // Running while it runs, ended once it has, whether it ends before or after the accept.
    Connecting first(address, length);
    // The handle ties the accepted connection to the connecting child's pid.
    const int one = ::accept(listening, nullptr, nullptr);
    auto handle = peer::peerHandle(one, first.pid());
    ASSERT_TRUE(handle);
    EXPECT_TRUE(handle->running());
    first.end();
    // Once the child is reaped, the handle reports that it is not running.
    EXPECT_FALSE(handle->running());

    Connecting second(address, length);
    const int two = ::accept(listening, nullptr, nullptr);
    // Here the child ends before the handle is made, so either no handle is given or it is not
    // running.
    second.end();
    auto late = peer::peerHandle(two, second.pid());
    EXPECT_TRUE(!late || !late->running());

    for (int fd : {one, two, listening})
        ::close(fd);
}

TEST(PeerProcess, ForbiddingAttachingMakesTheProcessNotDumpable) {
    // The process starts dumpable (1), forbidAttaching sets it to 0, and the line after the check
    // sets it back for the tests that follow.
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE), 1);
    peer::forbidAttaching();
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE), 0);
    ::prctl(PR_SET_DUMPABLE, 1);
}

} // namespace
