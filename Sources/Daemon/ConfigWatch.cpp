/*
 * Watches one file by watching its directory with libuv and filtering events by the file's name,
 * calling the given callback for each event on that name. arm builds a heap Handle whose address
 * is the libuv handle's data, so the callback can find it. ConfigWatch owns the Handle until
 * close, when ownership passes to the close callback. The watch stops itself once the file is gone
 * after an event.
 */
#include "ConfigWatch.hpp"

#include "Globals.hpp"
#include "Platform/SysRoot.hpp"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

struct ConfigWatch::Handle {
    uv_fs_event_t event{};
    std::string path;
    std::string name;
    std::function<void()> onChange;
    bool active = false;
};

namespace {

bool fileStands(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void changed(uv_fs_event_t* event, const char* filename, int /*events*/, int status) {
    auto* handle = static_cast<ConfigWatch::Handle*>(event->data);
    // Errors and events for other names in the directory are dropped, and so is an event that
    // comes with no filename.
    if (status < 0 || !filename || handle->name != filename) return;
    // The callback may be the policy tick, which may write the file again: that
    // write comes back as a later event, never as re-entry.
    handle->onChange();
    // Checked after the callback, so a removal still runs it once before the watch stops and
    // active() turns false.
    if (handle->active && !fileStands(handle->path)) {
        uv_fs_event_stop(&handle->event);
        handle->active = false;
    }
}

} // namespace

std::unique_ptr<ConfigWatch> ConfigWatch::arm(uv_loop_t* loop, const std::string& path,
                                              std::function<void()> onChange) {
    if (!fileStands(path)) return nullptr;
    auto handle = std::make_unique<Handle>();
    fs::path file(path);
    handle->path = path;
    handle->name = file.filename().string();
    handle->onChange = std::move(onChange);
    // A bare name such as config.json has no parent, so the working directory is watched.
    std::string directory = file.has_parent_path() ? file.parent_path().string() : ".";
    // A failure here means the handle was never initialised, so the unique_ptr may free it
    // directly.
    if (uv_fs_event_init(loop, &handle->event) != 0) return nullptr;
    handle->event.data = handle.get();
    if (uv_fs_event_start(&handle->event, changed, directory.c_str(), 0) != 0) {
        // An initialised handle must be closed before its memory goes.
        uv_close(reinterpret_cast<uv_handle_t*>(&handle->event),
                 [](uv_handle_t* h) { std::unique_ptr<Handle>(static_cast<Handle*>(h->data)); });
        // Ownership now rests with the close callback; releasing keeps the unique_ptr from freeing
        // memory libuv still uses.
        handle.release();
        return nullptr;
    }
    handle->active = true;
    return std::make_unique<ConfigWatch>(std::move(handle));
}

ConfigWatch::ConfigWatch(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

ConfigWatch::~ConfigWatch() {
    if (!handle_) return;
    // libuv owns the handle until its close callback; the memory goes there.
    uv_close(reinterpret_cast<uv_handle_t*>(&handle_->event),
             [](uv_handle_t* h) { std::unique_ptr<Handle>(static_cast<Handle*>(h->data)); });
    handle_.release();
}

bool ConfigWatch::active() const {
    return handle_ && handle_->active;
}

void watchConfig(uv_loop_t* loop, std::function<void()> onChange) {
    // The old watch is closed first, so two watches never run at once, and a failed arm leaves
    // gConfigSource null.
    gConfigSource.reset();
    gConfigSource = ConfigWatch::arm(loop, platform::systemPath(gConfigPath).string(), std::move(onChange));
}
