#pragma once

#include <sys/types.h>

namespace tovrin::test {

// The CPU time (user and system) a process has used so far, in seconds; 0 once
// it has ended.
double cpuSeconds(pid_t pid);

} // namespace tovrin::test
