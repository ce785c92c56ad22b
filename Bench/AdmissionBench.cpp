// What checking a peer costs the charge service: the real application running
// (offscreen), checked as the message service checks every connection. Before
// the verified-file cache, every connection hashed the whole program; now the
// first one does, and the next ones read its /proc entries and the file's stamp.
#include "Daemon/Message/PeerRequirement.hpp"
#include "Platform/CodeSignature.hpp"

#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace codesign = platform::codesign;

const std::string application = TOVRIN_BUNDLE_DIR "/Contents/MacOS/Tovrin";

// The team that signed the application, as the service takes it from its own signature.
codesign::Identity team() {
    std::ifstream in(TOVRIN_BUNDLE_DIR "/Contents/_CodeSignature/Tovrin.sig");
    std::stringstream text;
    text << in.rdbuf();
    auto signature = codesign::parse(text.str());
    if (!signature) std::abort();
    return {signature->identifier, signature->teamIdentifier, signature->publicKey};
}

// The application, offscreen in a private root, until the benchmarks end.
class RunningApplication {
  public:
    RunningApplication() {
        char root[] = "/tmp/tovrin-bench-XXXXXX";
        if (!::mkdtemp(root)) std::abort();
        root_ = root;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("TOVRIN_SYSROOT", root, 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execl(application.c_str(), application.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ::sleep(2); // its libraries mapped, as when it connects
    }
    ~RunningApplication() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        std::system(("rm -rf " + root_).c_str());
    }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    std::string root_;
};

RunningApplication& peer() {
    static RunningApplication running;
    return running;
}

platform::peer::Recorded recorded() {
    return {peer().pid(), ::getuid(), nullptr};
}

// Before: every connection read and hashed the whole program.
void hashedEveryTime(benchmark::State& state) {
    const auto identity = team();
    for (auto _ : state) {
        codesign::HashCache fresh;
        auto checked = codesign::checkProcess(peer().pid(), ::getuid(), codesign::applicationIdentifier,
                                              identity, fresh);
        auto* unread = std::get_if<codesign::Unread>(&checked);
        if (!unread ||
            !std::holds_alternative<codesign::Verified>(codesign::readProgram(
                *unread, ::getuid(), fresh, std::chrono::steady_clock::now() + std::chrono::seconds(3))))
            state.SkipWithError("not admitted");
    }
}

// Now, the first connection of a program: its check, its read, its process's entries.
void admittedFirst(benchmark::State& state) {
    const auto identity = team();
    for (auto _ : state) {
        Message::PeerRequirement requirement(identity);
        auto checked = requirement.admit(recorded());
        auto* unread = std::get_if<Message::UnreadPeer>(&checked);
        if (!unread) {
            state.SkipWithError("read no program");
            continue;
        }
        auto admitted = requirement.admitRead(*unread, ::getuid(),
                                              std::chrono::steady_clock::now() + std::chrono::seconds(3));
        if (!std::holds_alternative<Message::AdmittedPeer>(admitted))
            state.SkipWithError(std::get<Message::Refused>(admitted).reason.c_str());
    }
}

// Now, every later connection of the same program file.
void admittedAgain(benchmark::State& state) {
    Message::PeerRequirement requirement(team());
    auto first = requirement.admit(recorded());
    if (auto* unread = std::get_if<Message::UnreadPeer>(&first))
        (void)requirement.admitRead(*unread, ::getuid(),
                                    std::chrono::steady_clock::now() + std::chrono::seconds(3));
    for (auto _ : state) {
        auto admitted = requirement.admit(recorded());
        if (!std::holds_alternative<Message::AdmittedPeer>(admitted))
            state.SkipWithError(std::get<Message::Refused>(admitted).reason.c_str());
    }
}

// The check when its request is read.
void checkedAtTheRequest(benchmark::State& state) {
    Message::PeerRequirement requirement(team());
    auto first = requirement.admit(recorded());
    auto* unread = std::get_if<Message::UnreadPeer>(&first);
    if (!unread) std::abort();
    auto admitted = std::get<Message::AdmittedPeer>(requirement.admitRead(
        *unread, ::getuid(), std::chrono::steady_clock::now() + std::chrono::seconds(3)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Message::PeerRequirement::stillAdmitted(admitted));
}

} // namespace

BENCHMARK(hashedEveryTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(admittedFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(admittedAgain)->Unit(benchmark::kMicrosecond);
BENCHMARK(checkedAtTheRequest)->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv) {
    peer(); // started before any figure is taken
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
