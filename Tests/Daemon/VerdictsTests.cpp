#include "Daemon/Message/Verdicts.hpp"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace verdicts_tests {

namespace codesign = platform::codesign;
using platform::peer::PidFd;
using Time = Message::Verdicts::Time;

constexpr uid_t nobody = 65534;
constexpr uid_t alice = 1000;
const Time start{};

codesign::ProgramId program(ino_t inode, std::int64_t changed = 1, std::string path = "/home/x/Tovrin") {
    return {{1, inode, 4096, 1, changed}, std::move(path)};
}

// A handle on this test's own process, which runs; and one on a process that has ended.
std::shared_ptr<const PidFd> running() {
    return std::make_shared<const PidFd>(static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0)));
}
std::shared_ptr<const PidFd> ended() {
    return std::make_shared<const PidFd>(-1);
}

std::string said(const std::string* kept) {
    return kept ? *kept : "checked";
}

TEST(Verdicts, ARefusalIsKeptForWhatItJudgedAndWhomItRefused) {
    Message::Verdicts verdicts;
    // A bundle's program copied before its signature: "nobody" ran it in between.
    const auto refusedProgram = program(10, 1, "/Applications/Tovrin.app/Contents/MacOS/Tovrin");
    verdicts.keepProgram(nobody, refusedProgram, "not signed", start);
    verdicts.keepProcess(nobody, 300, running(), "traced");
    verdicts.keepProcess(nobody, 301, ended(), "runs code from elsewhere");

    struct Case {
        const char* what;
        uid_t user;
        std::optional<codesign::ProgramId> program;
        pid_t pid;
        std::string want;
    } cases[] = {
        {"the program refused", nobody, refusedProgram, 0, "not signed"},
        {"the program refused, a minute on", nobody, refusedProgram, -60, "checked"},
        {"the program refused, run by another user", alice, refusedProgram, 0, "checked"},
        {"the same file changed since", nobody, program(10, 2), 0, "checked"},
        {"the same file under another name", nobody, program(10, 1, "/home/x/T.app/Contents/MacOS/Tovrin"), 0,
         "checked"},
        {"another program", nobody, program(11), 0, "checked"},
        {"the process refused, still running", nobody, std::nullopt, 300, "traced"},
        {"the process refused, as another user would name it", alice, std::nullopt, 300, "checked"},
        {"another process", nobody, std::nullopt, 302, "checked"},
        {"a process under the pid of one refused that has ended", nobody, std::nullopt, 301, "checked"},
    };
    for (const auto& c : cases) {
        const auto now = c.pid < 0 ? start + Message::Verdicts::programLife : start;
        EXPECT_EQ(
            said(c.program ? verdicts.ofProgram(c.user, *c.program, now) : verdicts.ofProcess(c.user, c.pid)),
            c.want)
            << c.what;
    }
    // Without a handle naming it, a process is not kept.
    verdicts.keepProcess(nobody, 303, nullptr, "traced");
    EXPECT_EQ(verdicts.ofProcess(nobody, 303), nullptr);
}

TEST(Verdicts, AUserKeepsItsLastFewAndOthersKeepTheirs) {
    Message::Verdicts verdicts;
    verdicts.keepProgram(alice, program(1), "alice's copy", start);
    // "nobody" refused for a hundred re-stamped copies of one program.
    for (int i = 0; i < 100; ++i)
        verdicts.keepProgram(nobody, program(2, i), "nobody's copy", start);
    EXPECT_EQ(said(verdicts.ofProgram(alice, program(1), start)), "alice's copy");
    EXPECT_EQ(said(verdicts.ofProgram(nobody, program(2, 99), start)), "nobody's copy");
    EXPECT_EQ(said(verdicts.ofProgram(nobody, program(2, 0), start)), "checked");
    // Processes hold a handle each: fewer are kept.
    for (pid_t pid = 400; pid < 410; ++pid)
        verdicts.keepProcess(nobody, pid, running(), "traced");
    EXPECT_EQ(said(verdicts.ofProcess(nobody, 400)), "checked");
    EXPECT_EQ(said(verdicts.ofProcess(nobody, 409)), "traced");
    // As many users as kept, and one more: the one refused longest ago makes room.
    for (uid_t user = 2000; user < 2064; ++user)
        verdicts.keepProgram(user, program(user), "refused", start);
    EXPECT_EQ(said(verdicts.ofProgram(alice, program(1), start)), "checked");
    EXPECT_EQ(said(verdicts.ofProgram(2063, program(2063), start)), "refused");
}

} // namespace verdicts_tests
