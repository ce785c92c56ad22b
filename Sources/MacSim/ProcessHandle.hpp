#pragma once

#include <sys/types.h>

// A client's process named for good: a pidfd, which no later process can take
// over as it can take over a pid once the client's process has ended.
namespace macsim::process {

// The handle of the process at the other end of `socket` (whose pid was
// `pid` at connect time); -1 when there is none.
int handleOfPeer(int socket, pid_t pid);
// Sends `signal` to the process behind `handle`; false when it has ended or
// is not ours to signal.
bool signal(int handle, int signal);

} // namespace macsim::process
