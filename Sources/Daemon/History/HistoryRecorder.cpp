/*
 * Appends history samples to one JSON-lines file per local day and deletes day files past
 * retention. recordSampleAt applies the skip rule, then appends through a directory descriptor
 * opened without following links. It then prunes whenever the day name changes. gLastSample,
 * gLastSampleTime and gLastPruneDay carry this state from tick to tick, and gPurged stops
 * recording altogether.
 */
#include "HistoryRecorder.hpp"

#include "Daemon/Files/Fd.hpp"
#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Files/NoFollow.hpp"
#include "Daemon/Files/RecordTrouble.hpp"
#include "Daemon/Startup/Startup.hpp"
#include "Daemon/Tick/Constants.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "DayName.hpp"
#include "HistoryLine.hpp"
#include "Platform/Directories.hpp"
#include "Platform/SysRoot.hpp"
#include "Shared/Battery/SmartBattery.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr long long shortestRetentionDays = 7;
constexpr mode_t dayFileMode = 0644;

std::string historyPath() {
    return platform::systemPath(constants::historyDir);
}

// lstat, not stat, so a link at the data directory is seen as a link instead of being followed.
bool dataDirectoryLinked() {
    struct stat st {};
    return ::lstat(platform::systemPath(constants::dataDir).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The root service reads, writes and deletes nothing through a link put in
// place of its data directory or of the history directory.
int openHistoryDirectory() {
    return dataDirectoryLinked() ? -1 : nofollow::openDirectory(historyPath());
}

std::optional<double> batteryWatts() {
    const auto props = SmartBattery::properties();
    return props ? SmartBattery::watts(*props) : std::nullopt;
}

// One write at the end of the day file, never through a link at its name nor
// into a pipe put there.
void append(const std::string& name, const std::string& line) {
    // A missing directory is made and the open is tried once more; a second failure drops the
    // line.
    Fd dir(openHistoryDirectory());
    if (!dir) {
        makeHistoryDirectory();
        dir.reset(openHistoryDirectory());
        if (!dir) return;
    }
    constexpr int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    // O_CREAT|O_EXCL sets a new file apart, so only a file this call created has its mode set; an
    // existing one is opened without O_CREAT.
    Fd file(::openat(dir.get(), name.c_str(), flags | O_CREAT | O_EXCL, dayFileMode));
    if (file)
        ::fchmod(file.get(), dayFileMode); // readable by the application, whatever the umask
    else
        file.reset(::openat(dir.get(), name.c_str(), flags));
    struct stat st {};
    if (!file) {
        record::attempted(false, errno);
        return;
    }
    // Nothing is written into anything but a regular file; O_NONBLOCK above keeps the open of a
    // FIFO from waiting for a reader.
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // Only a failure counts here: a line may still fit where a whole file does not.
    const ssize_t written = ::write(file.get(), line.data(), line.size());
    // A short write sets no errno, so it is counted as out of space.
    if (written != static_cast<ssize_t>(line.size())) record::attempted(false, written < 0 ? errno : ENOSPC);
}

} // namespace

void makeHistoryDirectory() {
    if (!dataDirectoryLinked()) platform::makeDirectories(historyPath());
}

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
    append(day + ".jsonl", history::line({now, pct, state, plugged, hot, temp, batteryWatts()}));

    // Counted from the attempt, written or not.
    gLastSample = sample;
    gLastSampleTime = now;
    // Pruning runs whenever the day name differs from the one last pruned, at most once per day
    // name.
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
    // With days = 30, the cutoff is 720 hours before now; a file goes only when its day's midnight
    // falls before that.
    const auto cutoff = now - std::chrono::hours(24) * keep;
    const Fd dir(openHistoryDirectory());
    if (!dir) return;
    // fdopendir takes ownership of the descriptor it is given, so a duplicate is handed over and
    // dir stays open for unlinkat.
    DIR* listing = ::fdopendir(::dup(dir.get()));
    if (!listing) return;
    std::vector<std::string> old;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!name.ends_with(".jsonl")) continue;
        const auto day = history::dayStart(name.substr(0, name.size() - std::string_view(".jsonl").size()));
        // Names are gathered first and removed only after closedir, so the directory is not
        // changed while it is being listed.
        if (day && *day < cutoff) old.emplace_back(name);
    }
    ::closedir(listing);
    for (const auto& name : old) {
        if (::unlinkat(dir.get(), name.c_str(), 0) == 0)
            log("history pruned: " + name);
        else
            log("history prune failed: " + name + " (" + std::strerror(errno) + ")");
    }
}
