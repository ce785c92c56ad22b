/*
 * Forks a child that clears its signal mask, restores the default SIGPIPE action, starts its own
 * session, puts standard input and output on /dev/null and standard error on an appended file,
 * then execs the program. exitCode folds a wait status into one number.
 */
#include "Spawn.hpp"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace macsim {

pid_t spawn(const std::string& program, std::vector<std::string> argv, const std::string& errorPath) {
    std::vector<char*> raw;
    for (auto& argument : argv)
        raw.push_back(argument.data());
    // execv needs the argument array to end with a null pointer.
    raw.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::setsid();
    int in = ::open("/dev/null", O_RDWR);
    int err = ::open(errorPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0644);
    // When the error file cannot be opened, standard error goes to /dev/null as well.
    if (err < 0) err = in;
    ::dup2(in, 0);
    ::dup2(in, 1);
    ::dup2(err, 2);
    ::execv(program.c_str(), raw.data());
    // Status 127 tells the parent that execv itself failed.
    _exit(127);
}

int exitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // For example, a child killed by signal 9 gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace macsim
