#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// What the kernel tells of another process: enough to know it is the same
// process later, and whether code other than its own program's may run in it.
namespace platform::peer {

// The process's start time (clock ticks since boot): with its pid, it names one
// process for good, as a pid alone does not once the process has ended.
std::optional<std::uint64_t> startTime(pid_t pid);
// The pid of the process tracing it, 0 when none.
std::optional<pid_t> tracer(pid_t pid);

// A process handle that names one process for good: its pid may be reused once
// it has ended, the handle's process never changes.
class PidFd {
  public:
    explicit PidFd(int fd) : fd_(fd) {}
    PidFd(const PidFd&) = delete;
    PidFd& operator=(const PidFd&) = delete;
    ~PidFd();
    // False once the process has ended (or, with no handle, had ended when
    // asked for one): until then its pid names it alone.
    bool running() const;

  private:
    int fd_;
};

// The process at the other end of the connected `socket`: as the kernel
// recorded it at connect (SO_PEERPIDFD) where the kernel offers that, else a
// handle opened now for `pid`, the pid it recorded; nothing on a kernel without
// process handles. A process that has already ended gets a handle that says so.
std::shared_ptr<const PidFd> peerHandle(int socket, pid_t pid);

// A peer as its connection names it.
struct Recorded {
    pid_t pid = 0;
    uid_t uid = 0;
    std::shared_ptr<const PidFd> handle; // may be empty
};

// Why a process may not be served. Lasting: what was found stays true of the
// process for its life (namespaces of its own, code it has loaded, how it was
// started); otherwise it could only not be read at that moment.
struct Unsafe {
    std::string reason;
    bool lasting = true;
    friend bool operator==(const Unsafe&, const Unsafe&) = default;
};

// Why the process does not share this process's pid and user namespaces:
// inside its own, a process may claim to be another.
std::optional<Unsafe> foreignNamespace(pid_t pid);

// One file, whatever its name.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

// A file mapped executable in a process: the range names it in
// /proc/<pid>/map_files, the path is what maps shows.
struct ExecutableMapping {
    std::string range;
    std::string path;
    friend bool operator==(const ExecutableMapping&, const ExecutableMapping&) = default;
};

// Who may have written a mapped file.
struct MappedFile {
    FileId id;
    uid_t owner = 0;
    mode_t mode = 0;
};

// Why code other than `program` (the signed file) and the system's own
// libraries runs or may run in the process; nothing when none does. Reads its
// environment and its executable mappings, and the files behind them.
std::optional<Unsafe> foreignCode(pid_t pid, FileId program);

// The readers and the rule behind them, given the text of /proc/<pid>/stat,
// status, environ (NUL-separated) and maps.
std::optional<std::uint64_t> startTimeIn(std::string_view stat);
std::optional<pid_t> tracerIn(std::string_view status);
std::optional<std::string> loaderVariableIn(std::string_view environ);
// Only mappings with a file behind them: anonymous code (a JIT's) and the
// kernel's own ([vdso]) carry none.
std::vector<ExecutableMapping> executableMappingsIn(std::string_view maps);
// Why code from `mapping` is not the application's: nothing for `program`
// itself, for the QML engine's compiled code, and for a file in the system's
// library directories that root owns and no one else may write. `file` is what
// the mapped file itself says, nothing when it could not be seen.
std::optional<std::string> untrustedMapping(const ExecutableMapping& mapping,
                                            const std::optional<MappedFile>& file, FileId program);

// Marks this process not dumpable: a process of the same user can then neither
// attach to it nor read or write its memory.
void forbidAttaching();

} // namespace platform::peer
