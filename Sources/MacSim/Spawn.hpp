#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Starting the programs the simulated Mac runs for others (launch daemons,
// what the administrator prompt allowed): in their own session, with none of
// macsim's blocked or ignored signals, standard input and output on
// /dev/null and standard error appended to `errorPath`.
namespace macsim {

// The child's pid; -1 when it could not be forked.
pid_t spawn(const std::string& program, std::vector<std::string> argv,
            const std::string& errorPath = "/dev/null");

// A wait status as one number: the exit code, or 128 + the signal.
int exitCode(int status);

} // namespace macsim
