#include "Clock.hpp"

#include "AtomicFile.hpp"
#include "Directories.hpp"
#include "ReadFile.hpp"
#include "SysRoot.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace platform::clock {

namespace {

constexpr double maxSpeed = 1e6; // beyond this a timer of 12 s would round to nothing
// How often a wait looks at a paused clock again.
constexpr auto pausedLook = std::chrono::milliseconds(20);
// Anchors and the time run since them stay within this many nanoseconds (about
// 126 years), so that their sum always fits in 64 bits.
constexpr double anchorLimitNs = 4e18;

long long realtimeNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// The anchor file is read again only after a change in its directory, told by
// an inotify watch set before the read: a replacement queues its event within
// the rename, so a reading after it never gets the old anchor. Neither a look
// kept for a while nor the file's inode, size and time tell a change for sure:
// a replaced file may get the old one's inode and size within the same tick of
// the file system's clock, and the old speed carried on would put the service
// hours ahead of the Mac. Without a watch (no simulated Mac, or no inotify
// instance left) every reading reads the file.
struct Cache {
    std::mutex lock;
    int watch = -1;
    std::optional<std::string> text;
    std::optional<Anchor> anchor;

    void unwatch() {
        if (watch >= 0) ::close(watch);
        watch = -1;
    }

    // True unless the watch saw nothing since the last read. A directory gone
    // or moved away ends the watch: a new one is set with the next read.
    bool changed() {
        if (watch < 0) return true;
        alignas(inotify_event) char events[4096];
        ssize_t n = ::read(watch, events, sizeof events);
        if (n < 0 && errno == EINTR) n = ::read(watch, events, sizeof events);
        if (n < 0 && errno == EAGAIN) return false;
        for (ssize_t at = 0; n > 0 && at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->mask & (IN_IGNORED | IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF)) unwatch();
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        if (n <= 0) unwatch();
        return true;
    }

    void read() {
        auto fresh = readRegularFile(anchorFile());
        if (fresh && watch < 0) {
            // A simulated Mac: watch its directory, then read once more so that
            // no change slips in between.
            watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            constexpr uint32_t changes = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                         IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
            if (watch >= 0 && ::inotify_add_watch(watch, directoryOf(anchorFile()).c_str(), changes) < 0)
                unwatch();
            if (watch >= 0) fresh = readRegularFile(anchorFile());
        }
        if (fresh != text) {
            anchor = fresh ? decode(*fresh) : std::nullopt;
            text = std::move(fresh);
        }
    }
};

std::optional<Anchor> current() {
    static Cache cache;
    std::lock_guard guard(cache.lock);
    if (cache.changed()) cache.read();
    return cache.anchor;
}

std::chrono::nanoseconds scaled(long long realDeltaNs, double speed) {
    double ns = std::clamp(static_cast<double>(realDeltaNs) * speed, -anchorLimitNs, anchorLimitNs);
    return std::chrono::nanoseconds(static_cast<long long>(ns));
}

// How far the clock has run since the anchor: nothing while paused, never past the stop.
std::chrono::nanoseconds ranSince(const Anchor& a, long long realNs) {
    if (a.paused) return std::chrono::nanoseconds(0);
    auto ran = scaled(realNs - a.realAnchorNs, a.speed);
    if (a.stopWallNs)
        ran = std::min(ran, std::chrono::nanoseconds(std::max(0LL, *a.stopWallNs - a.wallAnchorNs)));
    return ran;
}

bool withinLimit(long long ns) {
    return std::fabs(static_cast<double>(ns)) <= anchorLimitNs;
}

} // namespace

long long realMonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

WallTime Anchor::wallAt(long long realNs) const {
    const auto ns = std::chrono::nanoseconds(wallAnchorNs) + ranSince(*this, realNs);
    return WallTime(std::chrono::duration_cast<WallTime::duration>(ns));
}

Seconds Anchor::uptimeAt(long long realNs) const {
    auto ns = std::chrono::nanoseconds(uptimeAnchorNs);
    if (!asleep) ns += ranSince(*this, realNs);
    return std::chrono::duration_cast<Seconds>(ns);
}

bool Anchor::standsAt(long long realNs) const {
    return paused || (stopWallNs && wallAnchorNs + ranSince(*this, realNs).count() >= *stopWallNs);
}

std::string encode(const Anchor& a) {
    nlohmann::json j = {{"speed", a.speed},
                        {"realAnchorNs", a.realAnchorNs},
                        {"wallAnchorNs", a.wallAnchorNs},
                        {"uptimeAnchorNs", a.uptimeAnchorNs},
                        {"asleep", a.asleep},
                        {"paused", a.paused}};
    if (a.stopWallNs) j["stopWallNs"] = *a.stopWallNs;
    return j.dump();
}

std::optional<Anchor> decode(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    Anchor a;
    try {
        a.speed = j.at("speed").get<double>();
        a.realAnchorNs = j.at("realAnchorNs").get<long long>();
        a.wallAnchorNs = j.at("wallAnchorNs").get<long long>();
        a.uptimeAnchorNs = j.at("uptimeAnchorNs").get<long long>();
        a.asleep = j.value("asleep", false);
        a.paused = j.value("paused", false);
        if (j.contains("stopWallNs")) a.stopWallNs = j.at("stopWallNs").get<long long>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    if (!std::isfinite(a.speed) || a.speed <= 0 || a.speed > maxSpeed) return std::nullopt;
    if (!withinLimit(a.realAnchorNs) || !withinLimit(a.wallAnchorNs) || !withinLimit(a.uptimeAnchorNs) ||
        (a.stopWallNs && !withinLimit(*a.stopWallNs)))
        return std::nullopt;
    return a;
}

std::string anchorFile() {
    return systemPath("/var/run/macsim.clock");
}

bool publish(const Anchor& anchor) {
    return writeFileAtomically(anchorFile(), encode(anchor));
}

WallTime now() {
    if (auto a = current()) return a->wallAt(realMonotonicNs());
    return WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::nanoseconds(realtimeNs())));
}

Seconds uptime() {
    if (auto a = current()) return a->uptimeAt(realMonotonicNs());
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return Seconds(static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9);
}

double speed() {
    auto a = current();
    return a ? a->speed : 1.0;
}

bool paused() {
    auto a = current();
    return a && a->standsAt(realMonotonicNs());
}

std::chrono::milliseconds realDuration(Seconds simulated) {
    return realDuration(simulated, speed());
}

std::chrono::milliseconds realDuration(Seconds simulated, double speed) {
    double ms = simulated.count() * 1000.0 / speed;
    if (!std::isfinite(ms) || ms < 0) return std::chrono::milliseconds(0);
    constexpr double cap = 1e12; // about thirty years: far beyond any timer of ours
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(std::min(ms, cap))));
}

void sleepFor(Seconds simulated) {
    const WallTime start = now();
    const WallTime until = start + std::chrono::duration_cast<WallTime::duration>(simulated);
    for (;;) {
        const WallTime at = now();
        // Done, or the simulated Mac went away and the real clock stands behind its time.
        if (at >= until || at < start) return;
        std::this_thread::sleep_for(paused() ? pausedLook : realDuration(until - at));
    }
}

} // namespace platform::clock
