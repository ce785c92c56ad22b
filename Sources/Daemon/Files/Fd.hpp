/*
 * Wraps a descriptor so that it closes when its owner goes or is reset. Copies are deleted, so no
 * two owners close one descriptor.
 */
#pragma once

#include <unistd.h>

// Owns one file descriptor; -1 is none.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_;
};
