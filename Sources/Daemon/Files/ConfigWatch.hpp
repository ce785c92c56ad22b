#pragma once

#include <functional>
#include <memory>
#include <string>
#include <uv.h>

// Runs a callback whenever the file at a path changes: written in place,
// replaced by a rename, its attributes changed, or removed. Only that file
// wakes the loop, not its neighbours. After a removal the callback runs again
// when a file comes back at the path, and the watch goes on from there.
class ConfigWatch {
  public:
    struct Handle; // the libuv handle and what its callback needs

    // `path` is a path of this machine. Nothing when no file stands at it or its directory cannot be watched.
    static std::unique_ptr<ConfigWatch> arm(uv_loop_t* loop, const std::string& path,
                                            std::function<void()> onChange);

    ConfigWatch(const ConfigWatch&) = delete;
    ConfigWatch& operator=(const ConfigWatch&) = delete;
    ~ConfigWatch();

    // True while a file stands at the path and is watched.
    bool active() const;

    explicit ConfigWatch(std::unique_ptr<Handle> handle);

  private:
    std::unique_ptr<Handle> handle_;
};

// Arms the watch on gConfigPath (under the system root) and keeps it in gConfigSource, replacing any
// earlier one. `onChange` is the policy tick.
void watchConfig(uv_loop_t* loop, std::function<void()> onChange);
