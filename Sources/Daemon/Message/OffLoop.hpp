#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <uv.h>

namespace Message {

// Runs work whose cost a peer controls on a thread of its own, and hands the
// result back on the service's loop, so that the loop never waits for it.
// A thread that never comes back (a read of /proc held up by its process) is
// left behind, never joined: the service exits without it.
class OffLoop {
  public:
    // What the work leaves to be done on the loop.
    using Then = std::function<void()>;

    explicit OffLoop(uv_loop_t* loop);
    ~OffLoop();
    OffLoop(const OffLoop&) = delete;
    OffLoop& operator=(const OffLoop&) = delete;

    // False when no thread could be started; `work` then never runs.
    bool run(std::function<Then()> work);

  private:
    struct Shared {
        std::mutex mutex;
        std::deque<Then> done;
        uv_async_t* async = nullptr; // none once the owner is gone
    };
    static void deliver(uv_async_t* async);

    std::shared_ptr<Shared> shared_;
};

} // namespace Message
