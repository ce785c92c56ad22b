/*
 * Runs a caller's work on a detached thread and queues the closure it returns in a deque shared,
 * under a mutex, with a libuv async handle; the handle's callback drains that deque on the loop
 * and runs each closure there. The shared state is owned jointly by the OffLoop and every thread
 * it starts, so a thread that finishes after its owner is gone finds no handle and drops its
 * result. If the handle cannot be set up, every run() is refused.
 */
#include "OffLoop.hpp"

#include <system_error>
#include <thread>

namespace Message {

OffLoop::OffLoop(uv_loop_t* loop) : shared_(std::make_shared<Shared>()) {
    auto* async = new uv_async_t{};
    // On failure `async` stays null, so every later run() returns false.
    if (uv_async_init(loop, async, deliver) != 0) {
        delete async;
        return;
    }
    async->data = shared_.get();
    // Unreferenced: waiting for work never keeps the loop alive by itself.
    uv_unref(reinterpret_cast<uv_handle_t*>(async));
    shared_->async = async;
}

OffLoop::~OffLoop() {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->async) return;
    // Cleared under the mutex: a callback already pending then returns at once, and a thread still
    // running discards its result.
    shared_->async->data = nullptr;
    uv_close(reinterpret_cast<uv_handle_t*>(shared_->async),
             [](uv_handle_t* h) { delete reinterpret_cast<uv_async_t*>(h); });
    shared_->async = nullptr;
}

bool OffLoop::run(std::function<Then()> work) {
    if (!shared_->async) return false;
    try {
        // The copied shared_ptr keeps Shared alive after the OffLoop is destroyed.
        std::thread([shared = shared_, work = std::move(work)] {
            Then then = work();
            std::lock_guard lock(shared->mutex);
            if (!shared->async) return;
            shared->done.push_back(std::move(then));
            // Several sends may wake the loop only once, which is why deliver() drains the whole
            // deque.
            uv_async_send(shared->async);
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void OffLoop::deliver(uv_async_t* async) {
    auto* shared = static_cast<Shared*>(async->data);
    if (!shared) return;
    std::deque<Then> done;
    {
        std::lock_guard lock(shared->mutex);
        // Swapped out so that the closures run without the lock: threads pushing results never
        // wait on them.
        done.swap(shared->done);
    }
    for (auto& then : done)
        if (then) then();
}

} // namespace Message
