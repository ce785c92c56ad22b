#pragma once

#include <optional>
#include <string>
#include <vector>

// Running a program as root after the system has asked for an administrator's
// password. The program is given as an argument vector; no shell ever reads
// it. On a real system root with polkit it is pkexec; on the simulated Mac
// (a private system root) it is the Mac's own prompt, which a person answers
// with `macsim answer`. Blocks until the prompt is answered and the program
// has ended: run it off the GUI thread.
namespace platform::admin {

inline constexpr int userCancelled = -128;

// Why it did not run to a clean end: userCancelled, the program's non-zero
// exit status, or another system error number, with its description.
struct Error {
    int code = 0;
    std::string description;
};

std::optional<Error> runAsAdministrator(const std::string& prompt, const std::vector<std::string>& argv);

} // namespace platform::admin
