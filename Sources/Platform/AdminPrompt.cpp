/*
 * Runs an argument vector as root after an administrator's approval, by one of two routes: pkexec
 * on the real system root, or an admin.run request to the simulated Mac. runAsAdministrator picks
 * the route. Either route gives no value on success and an Error otherwise.
 */
#include "AdminPrompt.hpp"

#include "MacSimClient.hpp"
#include "SysRoot.hpp"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::admin {

namespace {

constexpr const char* pkexec = "/usr/bin/pkexec";
constexpr int pkexecNotAuthorized = 126;           // the dialog was dismissed, or no authorisation
constexpr auto promptWait = std::chrono::hours(1); // a person may take their time

std::optional<Error> withPkexec(const std::vector<std::string>& argv) {
    std::vector<std::string> arguments{pkexec};
    arguments.insert(arguments.end(), argv.begin(), argv.end());
    std::vector<char*> raw;
    for (auto& a : arguments)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = 0;
    // pkexec comes first as its own argv[0], ahead of the program's arguments, and it gets the
    // caller's environment.
    if (::posix_spawn(&pid, pkexec, nullptr, nullptr, raw.data(), environ) != 0)
        return Error{1, "The administrator prompt could not be shown."};
    int status = 0;
    // waitpid is retried when a signal interrupts it, so a long wait at the prompt outlives
    // signals.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return Error{1, "The administrator prompt could not be shown."};
    // A pkexec ended by a signal is reported as stopped, not as an exit status.
    if (!WIFEXITED(status)) return Error{1, "The program was stopped."};
    const int code = WEXITSTATUS(status);
    if (code == 0) return std::nullopt;
    // Exit status 126 from pkexec becomes userCancelled (-128).
    if (code == pkexecNotAuthorized) return Error{userCancelled, "User canceled."};
    return Error{code, "The program ended with status " + std::to_string(code) + "."};
}

std::optional<Error> withSimulatedMac(const std::string& prompt, const std::vector<std::string>& argv) {
    auto connection = macsim::Connection::open();
    if (!connection) return Error{1, "The administrator prompt could not be shown."};
    // The request waits up to an hour for a person to answer.
    auto reply = connection->request({{"op", "admin.run"}, {"prompt", prompt}, {"argv", argv}},
                                     std::chrono::duration_cast<std::chrono::milliseconds>(promptWait));
    if (macsim::ok(reply)) return std::nullopt;
    // No reply within that hour is its own error.
    if (!reply) return Error{1, "The administrator prompt went unanswered."};
    auto code = reply->find("code");
    // A reply without an integer code still fails, with code 1 and the reply's error text.
    return Error{code != reply->end() && code->is_number_integer() ? code->get<int>() : 1,
                 macsim::text(*reply, "error")};
}

} // namespace

std::optional<Error> runAsAdministrator(const std::string& prompt, const std::vector<std::string>& argv) {
    if (argv.empty()) return Error{1, "Nothing to run."};
    // A private system root is the simulated Mac: its prompt, and its files.
    if (sysroot() == "/" && ::access(pkexec, X_OK) == 0) return withPkexec(argv);
    // Any other case goes to the simulated Mac's prompt: a private root, or a real root without an
    // executable pkexec.
    return withSimulatedMac(prompt, argv);
}

} // namespace platform::admin
