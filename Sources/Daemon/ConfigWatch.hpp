#pragma once

#include <functional>
#include <memory>
#include <string>
#include <uv.h>

// Runs a callback whenever the file at a path changes: written in place,
// replaced by a rename, its attributes changed, or removed. The watch is on
// the directory, filtered by the file's name, because a watch on the file
// itself goes silent once the file is replaced. When the file is gone after an
// event, the watch ends; nothing watches again until a new watch is armed.
class ConfigWatch {
  public:
    struct Handle; // the libuv handle and what its callback needs

    // `path` is a path of this machine. Nothing when no file stands at it or its directory cannot be watched.
    static std::unique_ptr<ConfigWatch> arm(uv_loop_t* loop, const std::string& path,
                                            std::function<void()> onChange);

    ConfigWatch(const ConfigWatch&) = delete;
    ConfigWatch& operator=(const ConfigWatch&) = delete;
    ~ConfigWatch();

    bool active() const;

    explicit ConfigWatch(std::unique_ptr<Handle> handle);

  private:
    std::unique_ptr<Handle> handle_;
};

// Arms the watch on gConfigPath (under the system root) and keeps it in gConfigSource, replacing any
// earlier one. `onChange` is the policy tick.
void watchConfig(uv_loop_t* loop, std::function<void()> onChange);
