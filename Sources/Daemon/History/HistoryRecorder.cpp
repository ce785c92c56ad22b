#include "HistoryRecorder.hpp"

#include "Daemon/Constants.hpp"
#include "Daemon/Globals.hpp"
#include "Daemon/LogFile.hpp"
#include "Daemon/Startup.hpp"
#include "DayName.hpp"
#include "HistoryLine.hpp"
#include "Platform/SysRoot.hpp"
#include "Shared/Battery/SmartBattery.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr long long shortestRetentionDays = 7;
constexpr mode_t dayFileMode = 0644;

std::filesystem::path historyPath() {
    return platform::systemPath(constants::historyDir);
}

std::optional<double> batteryWatts() {
    const auto props = SmartBattery::properties();
    return props ? SmartBattery::watts(*props) : std::nullopt;
}

// One write at the end of the day file. A root service writes through no link
// planted in its data directory, and waits on no pipe put there.
void append(const std::filesystem::path& path, const std::string& line) {
    constexpr int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, dayFileMode);
    if (fd >= 0) {
        ::fchmod(fd, dayFileMode); // readable by the application, whatever the umask
    } else {
        fd = ::open(path.c_str(), flags);
        if (fd < 0) return;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        [[maybe_unused]] auto written = ::write(fd, line.data(), line.size());
    }
    ::close(fd);
}

} // namespace

void recordSample(int pct, const std::string& state, bool plugged, bool hot, std::optional<double> temp,
                  const Settings& cfg) {
    recordSampleAt(platform::clock::now(), pct, state, plugged, hot, temp, cfg);
}

void recordSampleAt(platform::clock::WallTime now, int pct, const std::string& state, bool plugged, bool hot,
                    std::optional<double> temp, const Settings& cfg) {
    if (!cfg.history || gPurged) return;
    const history::LastSample sample{pct, state, plugged, temp.value_or(0)};
    if (!history::sampleDue(gLastSample, now - gLastSampleTime, sample)) return;

    const std::string day = history::dayName(now);
    const auto dir = historyPath();
    const auto path = dir / (day + ".jsonl");
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) makeDirectories(dir);
    append(path, history::line({now, pct, state, plugged, hot, temp, batteryWatts()}));

    // Counted from the attempt, written or not.
    gLastSample = sample;
    gLastSampleTime = now;
    if (day != gLastPruneDay) {
        gLastPruneDay = day;
        pruneHistoryAt(now, cfg.historyDays);
    }
}

void pruneHistory(long long days) {
    pruneHistoryAt(platform::clock::now(), days);
}

void pruneHistoryAt(platform::clock::WallTime now, long long days) {
    const long long keep = std::max(days, shortestRetentionDays);
    const auto cutoff = now - std::chrono::hours(24) * keep;
    std::error_code error;
    std::filesystem::directory_iterator entries(historyPath(), error);
    if (error) return;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".jsonl")) continue;
        const auto day = history::dayStart(std::string_view(name).substr(0, name.size() - 6));
        if (!day || *day >= cutoff) continue;
        std::error_code removal;
        if (std::filesystem::remove(entry.path(), removal) && !removal)
            log("history pruned: " + name);
        else
            log("history prune failed: " + name + " (" + (removal ? removal.message() : "not removed") + ")");
    }
}
