/*
 * Asks the bundled daemon, run as a child with "--probe --json", whether this Mac can be driven,
 * and turns its standard output into a probe result. The child writes into a pipe, with its
 * standard error sent to /dev/null, in a process group of its own. readAnswer collects output
 * until end of file, the cap or the deadline. reaped then waits for the child's exit against the
 * same deadline. When either fails, the whole group is killed and reaped, and the result is
 * senseless. Fd closes each pipe end when it goes out of scope.
 */
#include "Models/HardwareProbe.hpp"

#include "Logic/Format/Fmt.hpp"
#include "Models/AppBundle.hpp"
#include "Shared/Battery/SystemLock.hpp"

#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace app::HardwareProbe {
namespace {

using Clock = std::chrono::steady_clock;

// The probe prints one small object; more than this is no answer.
constexpr std::size_t answerCap = 64 * 1024;

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    // The daemon must be a regular file that this process may execute.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

// The child's standard output until it closes, the cap or the deadline;
// nothing when it did not close in time or said too much.
std::optional<std::string> readAnswer(int fd, Clock::time_point deadline) {
    std::string out;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Rounded up, so a remainder under a millisecond still polls for 1 ms instead of giving up
        // early.
        if (left <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        // A poll that timed out loops back, and the deadline check above then ends the read.
        if (ready <= 0) continue;
        char chunk[8192];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // End of file returns what was collected, even when it is empty; a read error other than
        // EINTR or EAGAIN does the same.
        if (n <= 0) return out;
        out.append(chunk, static_cast<std::size_t>(n));
        if (out.size() > answerCap) return std::nullopt;
    }
}

// Waits for the child's end until the deadline; false when it still runs.
bool reaped(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        // A waitpid error other than EINTR, such as no such child, counts as ended.
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        if (Clock::now() >= deadline) return false;
        ::usleep(5000);
    }
}

} // namespace

Result probe(std::chrono::milliseconds limit) {
    const std::string daemon = bundle::daemonPath();
    if (!isExecutableFile(daemon)) return probe::Failed{probe::missingPart()};

    int pipeFds[2];
    // O_CLOEXEC keeps both ends out of other children; the dup2 in the spawned child gives it a
    // standard output that survives exec.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return probe::Failed{QString::fromLocal8Bit(std::strerror(errno))};
    Fd readEnd(pipeFds[0]);
    Fd writeEnd(pipeFds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Its own process group, so that whatever it started goes with it when it is killed.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's group id its own pid, which is why kill(-pid) reaches the whole
    // group.
    posix_spawnattr_setpgroup(&attributes, 0);
    std::string probeFlag = "--probe", jsonFlag = "--json", program = daemon;
    char* argv[] = {program.data(), probeFlag.data(), jsonFlag.data(), nullptr};
    pid_t pid = 0;
    const int launched = ::posix_spawn(&pid, daemon.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (launched != 0) return probe::Failed{QString::fromLocal8Bit(std::strerror(launched))};
    // The parent's write end must be closed, or end of file would never arrive and every probe
    // would run to the deadline.
    writeEnd.reset();

    const auto deadline = Clock::now() + limit;
    const auto answer = readAnswer(readEnd.get(), deadline);
    // One deadline covers both the reading and the exit, so the whole probe takes at most the
    // limit plus the kill.
    if (!answer || !reaped(pid, deadline)) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return probe::Failed{probe::senseless()};
    }
    return probe::fromAnswer(*answer);
}

QFuture<Result> run() {
    return QtConcurrent::run([] { return probe(); });
}

QString message(probe::Unsupported kind) {
    return probe::message(kind, SystemLock::macOSMajor());
}

QString daemonSizeText() {
    struct stat st {};
    // An em dash when the file cannot be read or is empty.
    if (::stat(bundle::daemonPath().c_str(), &st) != 0 || st.st_size < 1) return QString::fromUtf8("\u2014");
    return Fmt::kilobytesOrMegabytes(st.st_size);
}

} // namespace app::HardwareProbe
