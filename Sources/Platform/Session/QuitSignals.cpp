/*
 * Installs handlers for the quit signals that write each signal's number as one byte into a
 * nonblocking socket pair; a notifier on the read end runs drain in the event loop, which emits
 * received once per byte. The global write end is set before the handlers go in, and the
 * destructor restores the old handlers before clearing it and closing both ends, so a handler
 * never writes to a closed descriptor.
 */
#include "QuitSignals.hpp"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

// Stays -1 until the pair exists; a write to -1 just fails, and the handler restores errno.
std::atomic<int> writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read inside a signal handler");

// Only what is safe in a handler: one write, errno left as it was. A full
// socket drops the byte, and the one already waiting quits all the same.
void handler(int number) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const auto written = ::write(writeEnd.load(), &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
        std::perror("Tovrin: no socket pair for the quit signals, which keep their default action");
        // With no pair, no handler is installed and writeEnd_ stays -1, so the destructor does
        // nothing.
        return;
    }
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    writeEnd.store(writeEnd_);
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::drain);

    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        ::sigaction(numbers[i], &action, &before_[i]);
}

QuitSignals::~QuitSignals() {
    if (writeEnd_ < 0) return;
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        ::sigaction(numbers[i], &before_[i], nullptr);
    writeEnd.store(-1);
    notifier_.reset();
    ::close(readEnd_);
    ::close(writeEnd_);
}

void QuitSignals::drain() {
    unsigned char bytes[16];
    for (;;) {
        const auto got = ::read(readEnd_, bytes, sizeof bytes);
        // The read end is nonblocking: once empty, read returns -1 and drain stops until the
        // notifier fires again.
        if (got <= 0) return;
        for (ssize_t i = 0; i < got; ++i)
            emit received(bytes[i]);
    }
}

} // namespace platform
