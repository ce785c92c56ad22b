// How late the charge service's tick runs while a signed peer connects and
// closes 500 times a second: the time from a plug or unplug on the simulated
// Mac (at real speed) to the status.json that the tick it causes publishes,
// twenty times without the stream of connections and twenty times with it.
#include "MacSimFixture.hpp"
#include "ProcessCpu.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tovrin::test::Json;

// The directory under the test system root where config.json is written before the service starts
// and where status.json is read after each tick.
fs::path dataDir() {
    return tovrin::test::systemRoot() / "Library/Application Support/Tovrin";
}

// Parses with exceptions off, so a missing, half-written or malformed file gives an empty object;
// callers then fall back to their defaults instead of throwing.
Json status() {
    std::ifstream in(dataDir() / "status.json");
    auto j = Json::parse(in, nullptr, false);
    return j.is_discarded() ? Json::object() : j;
}

// Milliseconds from each change of the adapter to the status that shows it.
std::vector<double> reactions(tovrin::test::MacSim& mac, int count) {
    // Wakes on files renamed into the directory or closed after writing, so a replaced status.json
    // ends the wait without polling; even i unplugs and odd i plugs, and a failed call stops early
    // with fewer figures.
    int watch = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(watch, dataDir().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        const bool plugged = i % 2 == 1;
        const auto start = Clock::now();
        if (!(plugged ? mac.plug() : mac.unplug())) break;
        // Defaulting to !plugged makes a missing or empty status count as not yet shown; five
        // seconds without an event breaks out and records that wait as the figure.
        while (status().value("plugged", !plugged) != plugged) {
            pollfd p{watch, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) break;
            // Draining the queued events lets the next poll block until a new write; the events
            // are not inspected, because the status file is read again.
            char events[4096];
            (void)::read(watch, events, sizeof events);
        }
        // The figure includes the plug or unplug call itself.
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        ::usleep(300'000);
    }
    ::close(watch);
    return ms;
}

// Its resident memory in KiB.
long residentKiB(int pid) {
    // A line such as "VmRSS:   12345 kB" leaves "   12345 kB" after the prefix, and stol skips the
    // spaces and stops at the unit, giving 12345; -1 means no such line.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

void report(const char* what, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("%-32s no figures\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    // For 20 sorted figures the median is index 10, the upper of the middle two, and the 90th is
    // index 18.
    std::printf("%-32s median %6.1f ms   90th %6.1f ms   max %6.1f ms   (%zu)\n", what, ms[ms.size() / 2],
                ms[ms.size() * 9 / 10], ms.back(), ms.size());
}

} // namespace

int main() {
    ::setenv("TOVRIN_MACSIM", TOVRIN_MACSIM_PROGRAM, 1);
    tovrin::test::MacSim mac("single-key", 1, {"--percent", "80"});
    if (!mac.running()) return 1;
    fs::create_directories(dataDir());
    std::ofstream(dataDir() / "config.json") << R"({"limit":80})";
    tovrin::test::Process service(TOVRIN_DAEMON_PATH, {});
    if (!mac.waitFor([](const Json&) { return status().contains("state"); }, std::chrono::seconds(20)))
        return 1;

    // A signed copy of the test client, as the application is signed.
    auto program = tovrin::test::systemRoot() / "Apps/Load.app/Contents/MacOS/Tovrin";
    fs::create_directories(program.parent_path());
    // With default options copy_file throws if the destination exists, so the root must not
    // already hold a copy.
    fs::copy_file(TOVRIN_MESSAGE_CLIENT, program);
    if (tovrin::test::runProgram(TOVRIN_CODESIGN,
                                 {"sign", TOVRIN_TEAM_KEY, "com.tovrin.Tovrin", program.string()})
            .exitCode != 0)
        return 1;

    std::printf("service resident before: %ld KiB\n", residentKiB(service.pid()));
    double cpu = tovrin::test::cpuSeconds(service.pid());
    auto start = Clock::now();
    report("tick after a plug, quiet", reactions(mac, 20));
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    std::printf("service CPU, quiet: %.1f %%\n",
                100 * (tovrin::test::cpuSeconds(service.pid()) - cpu) / seconds());
    tovrin::test::Process churn(program, {"churn", "20000", "500"});
    ::usleep(500'000);
    cpu = tovrin::test::cpuSeconds(service.pid());
    start = Clock::now();
    report("tick after a plug, 500 conn/s", reactions(mac, 20));
    std::printf("service CPU, 500 conn/s: %.1f %%\n",
                100 * (tovrin::test::cpuSeconds(service.pid()) - cpu) / seconds());
    // A zero wait only checks, so "no" means the churn ended before the loaded window did.
    std::printf("churn still running: %s\n", churn.wait(std::chrono::milliseconds(0)) ? "no" : "yes");
    std::printf("service resident after: %ld KiB\n", residentKiB(service.pid()));
    auto log = tovrin::test::systemRoot() / "Library/Logs/Tovrin/tovrin.log";
    std::ifstream in(log);
    std::string line;
    int refusals = 0;
    while (std::getline(in, line))
        refusals += line.find("message service") != std::string::npos;
    std::printf("message service warnings in the log: %d\n", refusals);
    return 0;
}
