/*
 * Starts the simulated Mac and other programs as child processes in the test's system root, by
 * fork and exec. Output goes to a pipe or to files in that root, and each child gets a pidfd so
 * that `reap` can wait for its end within a bound. Every MacSim request travels on one connection
 * shared across the process, opened lazily and dropped on failure. `waitFor` opens a connection of
 * its own for power events.
 */
#include "MacSimFixture.hpp"

#include "Platform/MacSimClient.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovrin::test {

namespace fs = std::filesystem;

namespace {

// Numbers each Process's output files, so that two runs of one program by this process get
// different names.
std::atomic<int> outputCounter{0};

// Gives -1 when the call fails; `reap` then falls back to a waitpid that does not block.
int pidfdOpen(int pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// Waits for the process behind `pidfd` to end, `bound` at most.
std::optional<int> reap(int pid, int pidfd, std::chrono::milliseconds bound) {
    pollfd p{pidfd, POLLIN, 0};
    // The pidfd becomes readable once the process ends, so the poll is the bounded wait. On EINTR
    // it retries with the full bound again. A timeout (ready 0) or an error gives nothing.
    if (pidfd >= 0) {
        int ready;
        do
            ready = ::poll(&p, 1, static_cast<int>(bound.count()));
        while (ready < 0 && errno == EINTR);
        if (ready <= 0) return std::nullopt;
    }
    int status = 0;
    // Without a pidfd, WNOHANG returns 0 for a process still running, so the bound is not waited
    // out and nothing is returned.
    if (::waitpid(pid, &status, pidfd >= 0 ? 0 : WNOHANG) != pid) return std::nullopt;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A death by signal is reported as a shell does. For example, SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Starts `program` with stdout and stderr going to the given descriptors.
int spawn(const fs::path& program, const std::vector<std::string>& args,
          const std::vector<std::string>& environment, int out, int err) {
    // argv[0] is the program's own path, followed by the caller's arguments.
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // A failed fork gives -1, which callers keep as their pid, so `running()` and `started()` stay
    // false.
    int pid = ::fork();
    if (pid != 0) return pid;
    // Child: only async-signal-safe work until exec. In a process group of
    // its own, as a launched daemon is: a signal for the test's group (the
    // kernel's hang-up when that group is orphaned while the simulated Mac
    // has stopped the service for a sleep) never reaches it.
    ::setpgid(0, 0);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    // Stdin comes from /dev/null, so a child never reads the test's terminal.
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
    // putenv changes only the child's environment, which exec passes on with the private root
    // already in it.
    for (const auto& e : environment)
        ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> raw;
    for (auto& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(127);
}

// Reads the whole file as text, for logs and captured output.
std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Shared by every MacSim in the process. `stop` and any failed reply reset it, and the next
// `request` opens it again.
std::optional<platform::macsim::Connection> connection;

} // namespace

fs::path binary(const char* environmentName) {
    const char* value = std::getenv(environmentName);
    return value ? fs::path(value) : fs::path();
}

MacSim::MacSim(std::string profile, double speed, std::vector<std::string> more) {
    // Makes sure TOVRIN_SYSROOT is set before the child inherits the environment.
    systemRoot();
    // With SIGPIPE ignored, writing to a socket the simulated Mac has closed gives an error rather
    // than killing the test program.
    std::signal(SIGPIPE, SIG_IGN);
    fs::path program = binary("TOVRIN_MACSIM");
    if (program.empty()) {
        error_ = "TOVRIN_MACSIM is not set";
        return;
    }
    std::vector<std::string> args{"serve", "--profile", profile, "--speed", Json(speed).dump()};
    args.insert(args.end(), more.begin(), more.end());
    int banner[2];
    // dup2 onto the child's stdout gives a descriptor without close-on-exec, so only that copy
    // outlives exec. The reader therefore sees end of file exactly when the child exits or closes
    // its stdout.
    if (::pipe2(banner, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return;
    }
    fs::path log = systemRoot() / "macsim.log";
    // Opened for appending, so MacSims started one after another in one test add to one log. If
    // the open fails, the child keeps the test's stderr.
    int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int pid = spawn(program, args, {}, banner[1], err);
    ::close(banner[1]);
    if (err >= 0) ::close(err);
    pid_ = pid;
    pidfd_ = pidfdOpen(pid);
    // It prints its first line once it listens; end of file means it gave up.
    // The bound only catches a hang: a sanitized simulated Mac on two cores
    // that the rest of a loaded machine crowds took more than 10 s to listen.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + 30s;
    bool listening = false;
    // Reads byte by byte until the first newline. It stops early on the deadline, a poll error, or
    // end of file.
    while (!listening) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd p{banner[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char c;
        ssize_t n = ::read(banner[0], &c, 1);
        if (n <= 0) break;
        listening = c == '\n';
        line += c;
    }
    ::close(banner[0]);
    // On failure, the log's text goes into the error, and the child is stopped so that it does not
    // outlive the object.
    if (!listening) {
        error_ = "macsim did not start: " + readAll(log);
        stop();
        pid_ = -1;
    }
}

MacSim::~MacSim() {
    stop();
}

// The shared connection is dropped before the signal, so no later request goes to a dying process.
// With no pid left, a second call returns at once.
void MacSim::stop() {
    connection.reset();
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Ten seconds to exit on SIGTERM, then SIGKILL and another ten seconds.
    if (!reap(pid_, pidfd_, 10s)) {
        ::kill(pid_, SIGKILL);
        reap(pid_, pidfd_, 10s);
    }
    if (pidfd_ >= 0) ::close(pidfd_);
    pid_ = -1;
    pidfd_ = -1;
}

Json MacSim::request(const Json& message, std::chrono::milliseconds wait) {
    // The connection is reopened whenever it is absent or the peer closed it.
    if (!connection || connection->closed()) connection = platform::macsim::Connection::open();
    if (!connection) return {{"ok", false}, {"error", "no simulated Mac listens"}};
    auto reply = connection->request(message, wait);
    // A missing or non-object reply drops the connection, so the next request starts on a fresh
    // one.
    if (!reply || !reply->is_object()) {
        connection.reset();
        return {{"ok", false}, {"error", "no reply"}};
    }
    return *reply;
}

std::optional<std::string> MacSim::key(const std::string& name) {
    auto reply = request({{"op", "key"}, {"name", name}});
    if (!reply.value("ok", false)) return std::nullopt;
    // An ok reply without "hex" gives an empty string, not nothing.
    return reply.value("hex", std::string());
}

bool MacSim::pause() {
    const Json reply = request({{"op", "pause"}});
    // ADD_FAILURE marks the test failed but lets it go on, so the caller still gets the result.
    if (!reply.value("ok", false)) ADD_FAILURE() << "the clock did not pause: " << reply.dump();
    return reply.value("ok", false);
}

bool MacSim::resume() {
    const Json reply = request({{"op", "resume"}});
    if (!reply.value("ok", false)) ADD_FAILURE() << "the clock did not resume: " << reply.dump();
    return reply.value("ok", false);
}

// Speed is read before resuming and defaults to 1. For example, 600 simulated seconds at speed 600
// is 1000 ms real, so the wait for "paused" is bounded at 11 s.
bool MacSim::resumeFor(double simulated) {
    const double speed = status().value("speed", 1.0);
    const Json reply = request({{"op", "resume"}, {"for", simulated}});
    if (!reply.value("ok", false)) ADD_FAILURE() << "the clock did not resume: " << reply.dump();
    // The span's own real time, and the usual wait beyond it for a loaded machine.
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(simulated / speed));
    // When the resume was refused, nothing is waited for.
    const bool stands = reply.value("ok", false) &&
                        waitFor([](const Json& s) { return s.value("paused", false); }, span + 10s);
    if (!stands) ADD_FAILURE() << "the clock did not stand again after " << simulated << " s";
    return stands;
}

Json MacSim::status() {
    // Gives a null Json when the reply carries no status, as an error reply does.
    return request({{"op", "status"}}).value("status", Json());
}

Json MacSim::writes() {
    return request({{"op", "writes"}}).value("writes", Json::array());
}

Json MacSim::calls() {
    return request({{"op", "calls"}}).value("calls", Json::array());
}

Json MacSim::sleep() {
    // Sleep waits for every registered client's acknowledgement, hence the long bound.
    return request({{"op", "sleep"}}, 300s);
}

// Uses a connection of its own subscribed to "power", so events do not queue on the shared one.
// The socket becomes readable at each power event, which ends the 100 ms poll early. A failed
// subscription returns false at once.
bool MacSim::waitFor(const std::function<bool(const Json&)>& holds, std::chrono::milliseconds bound) {
    auto events = platform::macsim::Connection::open();
    if (!events || !platform::macsim::ok(events->request({{"op", "subscribe"}, {"topics", {"power"}}})))
        return false;
    auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        auto reply = events->request({{"op", "status"}});
        // The condition is checked before the deadline, so one that already holds returns true
        // even with a zero bound.
        if (reply && reply->contains("status") && holds((*reply)["status"])) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0 || events->closed()) return false;
        pollfd p{events->fd(), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        // The queued events are discarded, so the next poll waits for a new one.
        events->takeEvents();
    }
}

// Output files are named program-pid-counter in the root and truncated. If either cannot be
// opened, nothing is started and `started()` stays false.
Process::Process(const fs::path& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment) {
    systemRoot();
    int n = outputCounter++;
    std::string stem =
        program.filename().string() + "-" + std::to_string(::getpid()) + "-" + std::to_string(n);
    outPath_ = systemRoot() / (stem + ".out");
    errPath_ = systemRoot() / (stem + ".err");
    int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0 && err >= 0) {
        pid_ = spawn(program, args, environment, out, err);
        pidfd_ = pidfdOpen(pid_);
    }
    // The parent's copies are closed; the child writes through its own.
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
}

Process::~Process() {
    // Only a process whose exit was never collected is killed, so a reaped pid that the system
    // reused is never signalled.
    if (pid_ > 0 && !exit_) {
        ::kill(pid_, SIGKILL);
        reap(pid_, pidfd_, 10s);
    }
    if (pidfd_ >= 0) ::close(pidfd_);
}

bool Process::signal(int sig) {
    return pid_ > 0 && !exit_ && ::kill(pid_, sig) == 0;
}

std::optional<int> Process::wait(std::chrono::milliseconds bound) {
    // A recorded exit is returned again without waiting. Without a process, the result is nothing.
    if (exit_ || pid_ <= 0) return exit_;
    exit_ = reap(pid_, pidfd_, bound);
    return exit_;
}

std::string Process::out() const {
    return readAll(outPath_);
}
std::string Process::err() const {
    return readAll(errPath_);
}

ProgramResult runProgram(const fs::path& program, const std::vector<std::string>& args,
                         std::chrono::milliseconds bound, const std::vector<std::string>& environment) {
    Process p(program, args, environment);
    ProgramResult result;
    auto code = p.wait(bound);
    // On a timeout the program is killed and reaped, so exitCode is usually 137 with timedOut set.
    // It is -1 when even that wait fails.
    if (!code) {
        result.timedOut = true;
        p.signal(SIGKILL);
        code = p.wait(10s);
    }
    result.exitCode = code.value_or(-1);
    result.out = p.out();
    result.err = p.err();
    return result;
}

} // namespace tovrin::test
