// Runs a program whose files find no room, without mounting anything (a CI
// container may not allow a mount):
//   no-room full PROGRAM ARGS...       no file it writes may grow, as on a full
//                                      disk; its output (standard output and
//                                      error together) reaches ours through a
//                                      pipe, which may
//   no-room read-only PROGRAM ARGS...  root loses its right to write where a
//                                      directory's mode says no
// The program keeps this process's id. Exits 125 with the reason when the
// restriction cannot be set up.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <linux/capability.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int refuse(const char* what) {
    std::fprintf(stderr, "no-room: %s: %s\n", what, std::strerror(errno));
    return 125;
}

// A child copies the pipe to our output; this process goes on to be the program.
bool outputThroughPipe() {
    int ends[2];
    if (::pipe(ends) != 0) return false;
    const pid_t copier = ::fork();
    if (copier < 0) return false;
    if (copier == 0) {
        ::close(ends[1]);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0 && ::write(STDOUT_FILENO, buffer, static_cast<size_t>(n)) != n) break;
        ::_exit(0);
    }
    ::close(ends[0]);
    const bool moved = ::dup2(ends[1], STDOUT_FILENO) >= 0 && ::dup2(ends[1], STDERR_FILENO) >= 0;
    ::close(ends[1]);
    return moved;
}

bool noFileGrows() {
    rlimit size{};
    if (::getrlimit(RLIMIT_FSIZE, &size) != 0) return false;
    size.rlim_cur = 0;
    // A failed write then says EFBIG instead of ending the program.
    return ::setrlimit(RLIMIT_FSIZE, &size) == 0 && std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
}

// Out of the bounding set, so root does not get it back at exec, nor from
// the inheritable or ambient sets.
bool withoutOverride() {
    if (::geteuid() != 0) return true;
    if (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0) return false;
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    data[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].inheritable &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: no-room full|read-only PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string_view how = argv[1];
    if (how == "full") {
        if (!outputThroughPipe()) return refuse("output pipe");
        if (!noFileGrows()) return refuse("file size limit");
    } else if (how == "read-only") {
        if (!withoutOverride()) return refuse("dropping CAP_DAC_OVERRIDE");
    } else {
        std::fprintf(stderr, "no-room: unknown restriction %s\n", argv[1]);
        return 2;
    }
    ::execv(argv[2], argv + 2);
    return refuse(argv[2]);
}
