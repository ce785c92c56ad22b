/*
 * Simulates launchd for daemons. Jobs come from bundles registered with registerDaemon, which are
 * saved with the approved labels to a JSON state file, or from definition files in the system's
 * LaunchDaemons directory, rescanned at most once a second. tick drives the lifecycle: it reaps
 * exited children, sends SIGKILL to stopped ones past both deadlines, then starts each approved or
 * hand-placed job, throttled and restarted only with KeepAlive. Stopping sends SIGTERM and keeps
 * the pid in stopping_ until it is reaped; the destructor kills and waits for all.
 */
#include "LaunchService.hpp"

#include "Platform/AtomicFile.hpp"
#include "Platform/SysRoot.hpp"
#include "Spawn.hpp"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace macsim {

namespace {

// A larger file is not read; its empty text fails to parse, so it yields nothing.
constexpr std::size_t definitionCap = 64 * 1024;

constexpr const char* handPlacedDir = "/Library/LaunchDaemons";
// Hand-placed jobs are keyed by this prefix plus the file name, registered ones by their label.
constexpr const char* handPlacedKey = "/Library/LaunchDaemons/"; // jobs_ keys of hand-placed definitions
// Measured on the steady clock, not the Mac's uptime.
constexpr auto scanEvery = std::chrono::seconds(1);              // real time: launchd sees a new file at once

LaunchError missingPart() {
    // An errno-style pair: 2 is ENOENT, with its usual message.
    return {2, "No such file or directory"};
}

std::string definitionPath(const std::string& bundle, const std::string& plistName) {
    return bundle + "/Contents/Library/LaunchDaemons/" + plistName;
}

// A definition file; nothing when it is not one that reads.
std::optional<LaunchDefinition> readDefinitionFile(const std::string& path) {
    // O_NOFOLLOW refuses a symbolic link as the last component, O_NONBLOCK keeps the open from
    // blocking on a FIFO, and fstat then admits only regular files.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::size_t>(st.st_size) <= definitionCap) {
        text.resize(static_cast<std::size_t>(st.st_size));
        ssize_t n = ::read(fd, text.data(), text.size());
        text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    ::close(fd);
    // Parsed without exceptions; a failure gives a discarded value that is not an object, which
    // parseLaunchDefinition turns into nothing.
    return parseLaunchDefinition(json::parse(text, nullptr, false));
}

// The definition a bundle carries; nothing when it has none that reads.
std::optional<LaunchDefinition> readDefinition(const std::string& bundle, const std::string& plistName) {
    // The plist name must be a bare file name: empty or containing '/' is refused.
    if (plistName.empty() || plistName.find('/') != std::string::npos) return std::nullopt;
    return readDefinitionFile(definitionPath(bundle, plistName));
}

bool runnable(const std::string& path) {
    struct stat st {};
    // access checks execute permission for the process's real user.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string_view name(LaunchStatus status) {
    switch (status) {
    case LaunchStatus::notRegistered:
        return "notRegistered";
    case LaunchStatus::enabled:
        return "enabled";
    case LaunchStatus::requiresApproval:
        return "requiresApproval";
    case LaunchStatus::notFound:
        return "notFound";
    }
    // Any value outside the enumerators maps to "notFound".
    return "notFound";
}

LaunchService::LaunchService(std::string statePath, Clock uptime)
    : statePath_(std::move(statePath)), uptime_(std::move(uptime)) {
    // Registered bundles are read again here, so one whose definition or program is gone drops out
    // of the next save.
    load();
}

LaunchService::~LaunchService() {
    killAll();
}

std::optional<LaunchError> LaunchService::registerDaemon(const std::string& bundle,
                                                         const std::string& plistName) {
    auto definition = readDefinition(bundle, plistName);
    // A missing definition and a non-runnable program both report ENOENT.
    if (!definition || !runnable(definition->executable(bundle))) return missingPart();
    // Registering a label again replaces bundle, plist and definition but keeps the pid, runs and
    // lastStart of the existing job; approval is per label, so it carries over.
    auto [it, added] = jobs_.try_emplace(definition->label);
    it->second.bundle = bundle;
    it->second.plistName = plistName;
    it->second.definition = *definition;
    save();
    return std::nullopt;
}

// The bundle is ignored: the first registered job with this plist name is stopped and removed,
// while its approval stays. Nothing is reported when no job matches.
std::optional<LaunchError> LaunchService::unregisterDaemon(const std::string&, const std::string& plistName) {
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
        if (it->second.handPlaced || it->second.plistName != plistName) continue;
        stop(it);
        save();
        break;
    }
    return std::nullopt;
}

void LaunchService::stop(std::map<std::string, Job>::iterator job) {
    if (job->second.pid > 0) {
        ::kill(job->second.pid, SIGTERM);
        // Both clocks are kept so killOverdue can require both deadlines.
        stopping_.emplace(job->second.pid, Stopping{uptime_(), std::chrono::steady_clock::now()});
    }
    // The job leaves jobs_ at once; the iterator is invalid afterwards.
    jobs_.erase(job);
}

void LaunchService::scanHandPlaced() {
    const auto now = std::chrono::steady_clock::now();
    if (lastScan_ && now - *lastScan_ < scanEvery) return;
    lastScan_ = now;
    std::map<std::string, LaunchDefinition> found; // by file
    std::error_code error;
    // A directory error ends the loop early; hand-placed jobs not found are then stopped below.
    for (fs::directory_iterator it(platform::systemPath(handPlacedDir), error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().extension() != ".plist") continue;
        // A hand-placed definition names its program by its absolute path.
        auto definition = readDefinitionFile(it->path().string());
        // A relative program would resolve against a hand-placed job's empty bundle, so only
        // absolute ones are taken.
        if (definition && definition->program.starts_with('/'))
            found.emplace(it->path().filename().string(), *definition);
    }
    // Files gone or changed are unloaded; new ones loaded.
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        // Taken before stop can erase the current entry.
        auto next = std::next(it);
        if (it->second.handPlaced) {
            auto file = found.find(it->second.plistName);
            // The defaulted == compares every field, so any edit to a file stops its job; the new
            // entry is started later by tick. Unchanged files are removed from found so they are
            // not added twice.
            if (file == found.end() || !(file->second == it->second.definition))
                stop(it);
            else
                found.erase(file);
        }
        it = next;
    }
    for (auto& [file, definition] : found) {
        const std::string key = handPlacedKey + file;
        Job job;
        job.plistName = file;
        job.definition = definition;
        job.handPlaced = true;
        jobs_.emplace(key, std::move(job));
    }
}

LaunchStatus LaunchService::status(const std::string& bundle, const std::string& plistName) const {
    auto definition = readDefinition(bundle, plistName);
    if (!definition) return LaunchStatus::notFound;
    // Looked up by the label read now from the bundle, so another bundle registered under the same
    // label also counts.
    if (!jobs_.count(definition->label)) return LaunchStatus::notRegistered;
    return approved_.count(definition->label) ? LaunchStatus::enabled : LaunchStatus::requiresApproval;
}

// Approves one label or every one; hand-placed jobs need none. All waiting login items are cleared
// even when only one label was given, so the rest must ask again through loginItemStatus. Saves
// only when something new was approved.
std::vector<std::string> LaunchService::approve(const std::optional<std::string>& label) {
    std::vector<std::string> approved;
    for (const auto& [jobLabel, job] : jobs_) {
        if (job.handPlaced || (label && jobLabel != *label) || approved_.count(jobLabel)) continue;
        approved_.insert(jobLabel);
        approved.push_back(jobLabel);
    }
    for (const auto& identifier : loginWaiting_) {
        if ((label && identifier != *label) || approved_.count(identifier)) continue;
        approved_.insert(identifier);
        approved.push_back(identifier);
    }
    loginWaiting_.clear();
    if (!approved.empty()) save();
    return approved;
}

LaunchStatus LaunchService::loginItemStatus(const std::string& identifier) {
    // With approval not required every identifier is enabled; otherwise an unapproved one is
    // queued for approve.
    if (!loginApproval_ || approved_.count(identifier)) return LaunchStatus::enabled;
    loginWaiting_.insert(identifier);
    return LaunchStatus::requiresApproval;
}

json LaunchService::list() const {
    json jobs = json::array();
    for (const auto& [label, job] : jobs_) {
        json entry = {{"label", job.definition.label},
                      {"bundle", job.bundle},
                      {"program", job.definition.executable(job.bundle)},
                      {"status", job.handPlaced           ? "loaded"
                                 : approved_.count(label) ? "enabled"
                                                          : "requiresApproval"},
                      {"pid", job.pid},
                      {"runs", job.runs}};
        // lastExit appears only once the job has exited.
        if (job.lastExit) entry["lastExit"] = *job.lastExit;
        jobs.push_back(entry);
    }
    return jobs;
}

void LaunchService::tick() {
    // Reaping first turns exited jobs back into start candidates. After terminateAll, reaping and
    // killing still run but scanning and starting stop.
    reap();
    killOverdue();
    if (shuttingDown_) return;
    scanHandPlaced();
    double now = uptime_();
    for (auto& [label, job] : jobs_) {
        // What /Library/LaunchDaemons holds is loaded without asking anyone.
        if (job.pid > 0 || (!job.handPlaced && !approved_.count(label))) continue;
        // runs counts start attempts, failed spawns included, so without KeepAlive a job gets one
        // attempt per entry in jobs_.
        if (job.runs > 0 && !job.definition.keepAlive) continue;
        // A daemon that keeps exiting is started again at most every ten seconds of the Mac's time.
        if (job.lastStart && now - *job.lastStart < throttleSeconds) continue;
        job.lastStart = now;
        start(job);
    }
}

void LaunchService::start(Job& job) {
    auto program = job.definition.executable(job.bundle);
    std::string errPath = job.definition.standardErrorPath.empty()
                              ? std::string("/dev/null")
                              : platform::systemPath(job.definition.standardErrorPath);
    // Counted before spawning; after a failed spawn pid stays 0 and tick tries again after the
    // throttle only for KeepAlive jobs.
    ++job.runs;
    pid_t pid = spawn(program, job.definition.argv(job.bundle), errPath);
    if (pid < 0) return;
    job.pid = pid;
}

void LaunchService::reap() {
    for (auto& [label, job] : jobs_) {
        int status = 0;
        // WNOHANG never blocks; the exit code is kept for list.
        if (job.pid > 0 && ::waitpid(job.pid, &status, WNOHANG) == job.pid) {
            job.lastExit = exitCode(status);
            job.pid = 0;
        }
    }
    for (auto it = stopping_.begin(); it != stopping_.end();) {
        int status = 0;
        pid_t reaped = ::waitpid(it->first, &status, WNOHANG);
        // An entry is also dropped when waitpid fails, for example for a pid that is no longer
        // this process's child.
        it = reaped == it->first || reaped < 0 ? stopping_.erase(it) : std::next(it);
    }
}

void LaunchService::killOverdue() {
    const double now = uptime_();
    const auto wall = std::chrono::steady_clock::now();
    for (const auto& [pid, told] : stopping_)
        if (now - told.uptime >= exitTimeoutSeconds && wall - told.wall >= exitGrace) ::kill(pid, SIGKILL);
}

void LaunchService::terminateAll() {
    // Jobs are signalled but not moved to stopping_; anyRunning reports when they have exited.
    shuttingDown_ = true;
    for (auto& [label, job] : jobs_)
        if (job.pid > 0) ::kill(job.pid, SIGTERM);
}

bool LaunchService::anyRunning() {
    // Reaps first so children that just exited do not count.
    reap();
    for (const auto& [label, job] : jobs_)
        if (job.pid > 0) return true;
    return !stopping_.empty();
}

void LaunchService::killAll() {
    // Blocking waits, so every child is gone when this returns.
    for (auto& [label, job] : jobs_)
        if (job.pid > 0) {
            ::kill(job.pid, SIGKILL);
            ::waitpid(job.pid, nullptr, 0);
            job.pid = 0;
        }
    for (const auto& entry : stopping_) {
        ::kill(entry.first, SIGKILL);
        ::waitpid(entry.first, nullptr, 0);
    }
    stopping_.clear();
}

void LaunchService::load() {
    // An empty path turns persistence off; an unreadable file parses to nothing and loads nothing.
    if (statePath_.empty()) return;
    std::ifstream in(statePath_);
    std::stringstream text;
    text << in.rdbuf();
    auto state = json::parse(text.str(), nullptr, false);
    if (!state.is_object()) return;
    // Approvals load before registrations because each successful registerDaemon saves the whole
    // state; in the other order the first save would write an empty approved list.
    if (auto approved = state.find("approved"); approved != state.end() && approved->is_array())
        for (const auto& label : *approved)
            if (label.is_string()) approved_.insert(label.get<std::string>());
    if (auto registered = state.find("registered"); registered != state.end() && registered->is_array())
        for (const auto& r : *registered)
            if (r.is_object() && r.value("bundle", json()).is_string() &&
                r.value("plist", json()).is_string())
                registerDaemon(r["bundle"].get<std::string>(), r["plist"].get<std::string>());
}

void LaunchService::save() const {
    if (statePath_.empty()) return;
    json registered = json::array();
    for (const auto& [label, job] : jobs_)
        if (!job.handPlaced) registered.push_back({{"bundle", job.bundle}, {"plist", job.plistName}});
    json state = {{"registered", registered}, {"approved", approved_}};
    std::error_code error;
    // A failure to create the directory is ignored here.
    fs::create_directories(fs::path(statePath_).parent_path(), error);
    platform::writeFileAtomically(statePath_, state.dump());
}

} // namespace macsim
