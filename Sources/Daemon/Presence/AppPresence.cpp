#include "AppPresence.hpp"

#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Gate/RestoreOnExit.hpp"
#include "Daemon/Light/MagSafeLight.hpp"
#include "Daemon/Startup/OneOffTimer.hpp"
#include "Daemon/Startup/ServiceLoop.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Daemon/Tick/Tick.hpp"
#include "Platform/SysRoot.hpp"
#include "PresenceRule.hpp"

#include <memory>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

// Polling while the bundle cannot be opened; the one-off check comes just
// after the grace period.
constexpr platform::clock::Seconds pollEvery = 60s;
constexpr platform::clock::Seconds lateCheck = constants::appGraceSeconds + 1s;
constexpr std::string_view installedBundle = "/Applications/Tovrin.app";

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The watch on the bundle: fires when what stood at the path is deleted or
// moved away. Events inside the bundle are not its removal and are let pass.
struct BundleWatch {
    uv_fs_event_t event{};
    dev_t device = 0;
    ino_t inode = 0;
};

void closeWatch(BundleWatch* watch) {
    uv_close(reinterpret_cast<uv_handle_t*>(&watch->event),
             [](uv_handle_t* h) { delete static_cast<BundleWatch*>(h->data); });
}

struct Presence {
    BundleWatch* watch = nullptr; // owned; handed to libuv's close
    OneOffTimer poll;
    OneOffTimer late;
};

Presence& presenceState() {
    static Presence instance;
    return instance;
}

void endWatch() {
    auto& p = presenceState();
    if (!p.watch) return;
    uv_fs_event_stop(&p.watch->event);
    closeWatch(p.watch);
    p.watch = nullptr;
}

void bundleChanged(uv_fs_event_t* event, const char*, int, int) {
    const auto* watch = static_cast<BundleWatch*>(event->data);
    struct stat st {};
    if (gAppPath && ::stat(gAppPath->c_str(), &st) == 0 && st.st_dev == watch->device &&
        st.st_ino == watch->inode)
        return;
    endWatch();
    checkAppPresence();
    watchApp();
}

} // namespace

void checkAppPresence() {
    if (!gAppPath) return;
    const auto now = platform::clock::now();
    const bool present = exists(*gAppPath) || exists(std::string(platform::systemPath(installedBundle)));
    switch (presence::decide({present, gDormant, gAppGoneSince, now})) {
    case presence::Step::none:
        break;
    case presence::Step::cleared:
        gAppGoneSince.reset();
        break;
    case presence::Step::leaveDormancy:
        gAppGoneSince.reset();
        gDormant = false;
        gNativeWritten.reset(); // macOS's limit is written again
        log(presence::backLine);
        evaluate();
        break;
    case presence::Step::firstMiss:
        gAppGoneSince = now;
        log(presence::missingLine(gAppPath));
        presenceState().late.arm(lateCheck, [] { checkAppPresence(); });
        break;
    case presence::Step::goDormant:
        gDormant = true;
        restoreOnExit();
        lightHandedBack(); // written with the keys: the next tick has nothing to write
        gState = ChargeState::allow;
        gHoldSince.reset();
        log(presence::goneLine);
        break;
    }
}

void watchApp() {
    if (!gAppPath) return;
    endWatch();
    struct stat st {};
    auto* watch = new BundleWatch;
    watch->event.data = watch;
    if (::stat(gAppPath->c_str(), &st) != 0 || uv_fs_event_init(ServiceLoop::loop(), &watch->event) != 0) {
        delete watch;
    } else if (uv_fs_event_start(&watch->event, bundleChanged, gAppPath->c_str(), 0) != 0) {
        closeWatch(watch);
    } else {
        watch->device = st.st_dev;
        watch->inode = st.st_ino;
        presenceState().watch = watch;
        // A dormant service polls on; the bundle it finds back is its cue.
        if (gDormant) checkAppPresence();
        return;
    }
    checkAppPresence();
    presenceState().poll.arm(pollEvery, [] { watchApp(); });
}
