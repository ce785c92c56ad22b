// The service's files as a user finds them, with tovrin-daemon running on the
// simulated Mac: the log, config.json and its watch, stats.json at exit.
#include "MacSimFixture.hpp"
#include "Platform/AtomicFile.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace tovrin::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// So slow that the 12 s heartbeat comes only every four real minutes: what
// happens within the tests' bounds was started by an event, not by it.
constexpr double slowSpeed = 0.05;

// Both directories sit under systemRoot(), so the service's files land inside the simulated Mac's
// root.
fs::path dataDir() {
    return systemRoot() / "Library/Application Support/Tovrin";
}
fs::path logDir() {
    return systemRoot() / "Library/Logs/Tovrin";
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parses without throwing. A missing, empty or half-written file yields nullopt, so polling
// callers simply try again.
std::optional<Json> readJson(const fs::path& path) {
    Json parsed = Json::parse(slurp(path), nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

// Keeps the setuid, setgid and sticky bits too. A failed stat leaves st zeroed, so a missing path
// reads as mode 0.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Checks `holds` every 20 ms until it is true or `bound` runs out.
bool eventually(const std::function<bool()>& holds, std::chrono::milliseconds bound = 10s) {
    // steady_clock keeps wall-clock changes from stretching or cutting the bound. The deadline is
    // checked only after holds has failed.
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::optional<Json> status() {
    return readJson(dataDir() / "status.json");
}

// Polls status.json until its limit equals limit. A missing field reads as -1, so an absent limit
// never passes for any limit other than -1.
bool statusLimitIs(int limit) {
    return eventually([&] {
        auto s = status();
        return s && s->value("limit", -1) == limit;
    });
}

void writeConfig(const Json& object) {
    fs::create_directories(dataDir());
    // An atomic replace means the daemon's watch sees a rename, never a partly written file.
    ASSERT_TRUE(platform::writeFileAtomically(dataDir() / "config.json", object.dump()));
}

struct RunningService {
    Process process;
    // Starts the daemon with no arguments. Each test ends with stop() so that it can check the
    // exit code.
    RunningService() : process(TOVRIN_DAEMON_PROGRAM, {}) {}
    bool logged(const std::string& text) {
        return eventually([&] { return process.out().find(text) != std::string::npos; });
    }
    int stop() {
        // SIGTERM asks for the orderly exit that the tests expect to return 0. A wait longer than
        // 20 s gives -1.
        process.signal(SIGTERM);
        return process.wait(20s).value_or(-1);
    }
};

TEST(FilesService, LogsEachLineToItsFileAndRepairsThePermissionsFirst) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    fs::create_directories(logDir());
    // Both the directory and the file start with restrictive modes, so the service must repair
    // each of them before it appends.
    std::ofstream(logDir() / "daemon.log") << "2026-01-01T00:00:00Z  an earlier run\n";
    ::chmod(logDir().c_str(), 0700);
    ::chmod((logDir() / "daemon.log").c_str(), 0600);

    RunningService service;
    ASSERT_TRUE(service.logged("tovrin-daemon started (event-driven)")) << service.process.err();
    ASSERT_TRUE(service.logged("log permissions repaired: daemon.log 600 \xE2\x86\x92 644"));
    EXPECT_EQ(service.stop(), 0);

    std::string out = service.process.out();
    // Only the file's repair was awaited while the service ran, so the directory's repair is
    // looked for in the full output after exit.
    EXPECT_NE(out.find("log permissions repaired: /Library/Logs/Tovrin 700 \xE2\x86\x92 755"),
              std::string::npos)
        << out;
    EXPECT_EQ(modeOf(logDir()), 0755u);
    EXPECT_EQ(modeOf(logDir() / "daemon.log"), 0644u);

    // The file holds the earlier run, then exactly what was echoed.
    std::string log = slurp(logDir() / "daemon.log");
    // The earlier run's content stays, and each echoed line follows it unchanged, so stdout and
    // the file agree byte for byte.
    EXPECT_EQ(log, "2026-01-01T00:00:00Z  an earlier run\n" + out);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_THAT(line,
                    testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z  .+"));
}

TEST(FilesService, AChangeOfConfigRunsTheTickWhetherWrittenInPlaceOrReplaced) {
    MacSim mac("single-key", slowSpeed, {"--percent", "50", "--plugged"});
    ASSERT_TRUE(mac.running()) << mac.error();
    // Written before the service starts, so its first status already carries limit 80.
    writeConfig({{"limit", 80}});
    RunningService service;
    ASSERT_TRUE(statusLimitIs(80)) << service.process.out();

    writeConfig({{"limit", 60}}); // replaced by rename
    EXPECT_TRUE(statusLimitIs(60)) << service.process.out();

    // Truncating and rewriting the same file covers the watch on in-place changes, as opposed to
    // the rename above.
    std::ofstream(dataDir() / "config.json", std::ios::trunc) << R"({"limit":70})"; // in place
    EXPECT_TRUE(statusLimitIs(70)) << service.process.out();

    EXPECT_EQ(service.stop(), 0);
}

TEST(FilesService, StatsAreWrittenAtExitAndReadAtTheNextStart) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    fs::create_directories(dataDir());
    // Stats from a previous run must carry forward: since stays 1000, and protectedSeconds can
    // only grow from 1200.
    std::ofstream(dataDir() / "stats.json") << R"({"protectedSeconds":1200,"since":1000})";

    RunningService service;
    ASSERT_TRUE(eventually([] { return status().has_value(); })) << service.process.out();
    EXPECT_EQ((*status())["since"], 1000.0);
    EXPECT_GE((*status())["protectedSeconds"].get<int>(), 1200);
    EXPECT_EQ(service.stop(), 0);

    auto stats = readJson(dataDir() / "stats.json");
    ASSERT_TRUE(stats);
    EXPECT_EQ((*stats)["since"], 1000.0);
    EXPECT_GE((*stats)["protectedSeconds"].get<int>(), 1200);
    // The file written at exit must also hold atLimit as a boolean.
    EXPECT_TRUE((*stats)["atLimit"].is_boolean());
}

} // namespace
