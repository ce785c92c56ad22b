#include "ConfigWatch.hpp"

#include "Daemon/Tick/Globals.hpp"
#include "Platform/Directories.hpp"
#include "Platform/SysRoot.hpp"

#include <optional>
#include <sys/stat.h>

// The watch is on config.json itself, so that the service's own files beside
// it (status.json, stats.json, replaced every few seconds) never wake the
// loop. A file watch follows the file, not the name: when config.json is
// replaced by a rename, the watch moves to the new file; while no file stands
// at the name, the directory is watched for its return.
struct ConfigWatch::Handle {
    uv_fs_event_t event{};
    std::string path;
    std::string directory;
    std::string name;
    std::function<void()> onChange;
    ino_t inode = 0; // of the watched file; 0 while the directory waits for it
    dev_t device = 0;
    bool active = false;
};

namespace {

using Handle = ConfigWatch::Handle;

void changed(uv_fs_event_t* event, const char* filename, int events, int status);

std::optional<struct stat> fileAt(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    return st;
}

bool watchFile(Handle& h, const struct stat& st) {
    uv_fs_event_stop(&h.event);
    h.inode = st.st_ino;
    h.device = st.st_dev;
    h.active = uv_fs_event_start(&h.event, changed, h.path.c_str(), 0) == 0;
    return h.active;
}

bool watchDirectory(Handle& h) {
    uv_fs_event_stop(&h.event);
    h.inode = 0;
    h.active = false;
    return uv_fs_event_start(&h.event, changed, h.directory.c_str(), 0) == 0;
}

// After an event: keep watching the file that stands at the name now, or wait for one.
void follow(Handle& h) {
    auto st = fileAt(h.path);
    if (st && st->st_ino == h.inode && st->st_dev == h.device) return;
    if (st)
        watchFile(h, *st);
    else
        watchDirectory(h);
}

void changed(uv_fs_event_t* event, const char* filename, int /*events*/, int status) {
    auto& h = *static_cast<Handle*>(event->data);
    if (status < 0) return;
    if (h.inode == 0) {
        // Waiting in the directory: only the file's return counts.
        if (!filename || h.name != filename) return;
        auto st = fileAt(h.path);
        if (!st || !watchFile(h, *st)) return;
    } else {
        // Watch what stands at the name before it is read: a write that came
        // after the read but before a later re-arm would bring no event.
        follow(h);
    }
    // The callback may be the policy tick, which may write the file again: that
    // write comes back as a later event, never as re-entry.
    h.onChange();
}

void closeHandle(std::unique_ptr<Handle> handle) {
    // libuv owns the handle until its close callback; the memory goes there.
    uv_close(reinterpret_cast<uv_handle_t*>(&handle.release()->event),
             [](uv_handle_t* h) { std::unique_ptr<Handle>(static_cast<Handle*>(h->data)); });
}

} // namespace

std::unique_ptr<ConfigWatch> ConfigWatch::arm(uv_loop_t* loop, const std::string& path,
                                              std::function<void()> onChange) {
    auto st = fileAt(path);
    if (!st) return nullptr;
    auto handle = std::make_unique<Handle>();
    handle->path = path;
    handle->directory = platform::directoryOf(path);
    handle->name = platform::nameOf(path);
    handle->onChange = std::move(onChange);
    if (uv_fs_event_init(loop, &handle->event) != 0) return nullptr;
    handle->event.data = handle.get();
    if (!watchFile(*handle, *st)) {
        closeHandle(std::move(handle)); // an initialised handle must be closed before its memory goes
        return nullptr;
    }
    return std::make_unique<ConfigWatch>(std::move(handle));
}

ConfigWatch::ConfigWatch(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

ConfigWatch::~ConfigWatch() {
    if (handle_) closeHandle(std::move(handle_));
}

bool ConfigWatch::active() const {
    return handle_ && handle_->active;
}

void watchConfig(uv_loop_t* loop, std::function<void()> onChange) {
    gConfigSource.reset();
    gConfigSource = ConfigWatch::arm(loop, platform::systemPath(gConfigPath), std::move(onChange));
}
