#pragma once

#include <memory>
#include <uv.h>

// Owns one libuv handle. The memory must outlive the loop's last look at the
// handle, so closing hands it to the close callback, which frees it.
template <typename T> class UvHandle {
  public:
    UvHandle() : handle_(std::make_unique<T>()) {}
    UvHandle(const UvHandle&) = delete;
    UvHandle& operator=(const UvHandle&) = delete;
    UvHandle(UvHandle&&) noexcept = default;
    UvHandle& operator=(UvHandle&&) noexcept = default;
    ~UvHandle() { close(); }

    T* get() const { return handle_.get(); }
    // Call after the handle was initialised on a loop.
    void markInitialised() { initialised_ = true; }

    void close() {
        if (!handle_) return;
        if (!initialised_) {
            handle_.reset();
            return;
        }
        auto* raw = reinterpret_cast<uv_handle_t*>(handle_.release());
        if (uv_is_closing(raw)) return;
        uv_close(raw, [](uv_handle_t* h) { std::unique_ptr<T> owned(reinterpret_cast<T*>(h)); });
    }

  private:
    std::unique_ptr<T> handle_;
    bool initialised_ = false;
};
