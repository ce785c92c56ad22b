#include "ProcessHandle.hpp"

#include <csignal>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77 // Linux 6.5
#endif

namespace macsim::process {

int handleOfPeer(int socket, pid_t pid) {
    // The kernel's own record of the process that connected, where it keeps one;
    // else opened at once, before the connecting process could end and its pid
    // be handed on.
    int handle = -1;
    socklen_t length = sizeof handle;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERPIDFD, &handle, &length) == 0 && handle >= 0) return handle;
    if (pid <= 0) return -1;
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool signal(int handle, int signal) {
    return handle >= 0 && ::syscall(SYS_pidfd_send_signal, handle, signal, nullptr, 0) == 0;
}

} // namespace macsim::process
