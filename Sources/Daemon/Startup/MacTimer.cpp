/*
 * Runs libuv timers counted on the simulated Mac's clock. Each MacTimer adds itself to a
 * process-wide list when made and removes itself when destroyed. arm records the clock's speed and
 * pause state, then starts the libuv timer. A watch on the clock's anchor file calls clockChanged,
 * which walks the list and restarts each pending timer with the time it has left. arm does nothing
 * until init has succeeded.
 */
#include "MacTimer.hpp"

#include "Platform/Directories.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Never destroyed: a timer held by a static made before the list may still
// go at exit after it.
std::vector<MacTimer*>& timers() {
    static auto* all = new std::vector<MacTimer*>;
    return *all;
}

struct ClockWatch {
    UvHandle<uv_fs_event_t> event;
    std::string name;
};

ClockWatch& clockWatch() {
    static ClockWatch watch;
    return watch;
}

// Converts simulated seconds to real milliseconds at the given speed, never less than 1 ms.
uint64_t realMs(platform::clock::Seconds simulated, double speed) {
    return static_cast<uint64_t>(
        std::max<long long>(1, platform::clock::realDuration(simulated, speed).count()));
}

} // namespace

MacTimer::MacTimer() {
    timers().push_back(this);
}

MacTimer::~MacTimer() {
    auto& all = timers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool MacTimer::init(uv_loop_t* loop) {
    if (initialised_) return true;
    if (uv_timer_init(loop, timer_.get()) != 0) return false;
    timer_.markInitialised();
    initialised_ = true;
    return true;
}

void MacTimer::arm(platform::clock::Seconds after, uv_timer_cb action) {
    if (!initialised_) return;
    action_ = action;
    // Counted from now: the loop's time dates from the start of this pass,
    // which a slow step before this (a hand-back, a loaded machine) makes old.
    uv_update_time(timer_.get()->loop);
    speed_ = platform::clock::speed();
    paused_ = platform::clock::paused();
    start(after);
}

void MacTimer::start(platform::clock::Seconds after) {
    // While the clock is paused, the time left is parked and the libuv timer is stopped.
    // clockChanged restarts the timer once the clock runs again.
    if (paused_) {
        uv_timer_stop(timer_.get());
        parked_ = after;
        return;
    }
    parked_.reset();
    uv_timer_start(timer_.get(), action_, realMs(after, speed_), 0);
}

void MacTimer::clockChanged(double speed, bool paused) {
    for (MacTimer* t : timers()) {
        uv_timer_t* handle = t->timer_.get();
        if (!t->initialised_ || !handle) continue;
        // Only timers with a pending run are touched. One already counted at the new speed and
        // pause state is skipped.
        const bool pending = t->parked_ || uv_is_active(reinterpret_cast<uv_handle_t*>(handle));
        if (!pending || (t->speed_ == speed && t->paused_ == paused)) continue;
        // Time left in Mac seconds is the real milliseconds left times the old speed: 3000 ms due
        // at speed 4 is 12 Mac seconds.
        const platform::clock::Seconds left =
            t->parked_ ? *t->parked_
                       : platform::clock::Seconds(static_cast<double>(uv_timer_get_due_in(handle)) / 1000 *
                                                  t->speed_);
        t->speed_ = speed;
        t->paused_ = paused;
        t->start(left);
    }
}

void MacTimer::followTheMacsClock(uv_loop_t* loop) {
    const std::string anchor = platform::clock::anchorFile();
    struct stat st {};
    if (::stat(anchor.c_str(), &st) != 0) return; // the real clock never changes speed
    auto& watch = clockWatch();
    if (uv_fs_event_init(loop, watch.event.get()) != 0) return;
    watch.event.markInitialised();
    watch.name = platform::nameOf(anchor);
    uv_fs_event_start(
        watch.event.get(),
        [](uv_fs_event_t*, const char* filename, int, int status) {
            const auto& w = clockWatch();
            // The watch covers the whole directory, so events for other files in it are dropped by
            // name.
            if (status < 0 || !filename || w.name != filename) return;
            clockChanged(platform::clock::speed(), platform::clock::paused());
        },
        platform::directoryOf(anchor).c_str(), 0);
}
