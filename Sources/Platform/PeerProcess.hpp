#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// What the kernel tells of another process: enough to know it is the same
// process later, and whether code other than its own program's may run in it.
namespace platform::peer {

// The process's start time (clock ticks since boot): with its pid, it names one
// process for good, as a pid alone does not once the process has ended.
std::optional<std::uint64_t> startTime(pid_t pid);
// The pid of the process tracing it, 0 when none.
std::optional<pid_t> tracer(pid_t pid);
// Why code from outside `contents` (a bundle's Contents directory) and the
// system's library directories runs or may run in the process; nothing when
// none does. Reads its environment and its executable mappings.
std::optional<std::string> foreignCode(pid_t pid, std::string_view contents);

// The readers behind them, given the text of /proc/<pid>/stat, status,
// environ (NUL-separated) and maps.
std::optional<std::uint64_t> startTimeIn(std::string_view stat);
std::optional<pid_t> tracerIn(std::string_view status);
std::optional<std::string> loaderVariableIn(std::string_view environ);
std::optional<std::string> foreignMappingIn(std::string_view maps, std::string_view contents);

// Marks this process not dumpable: a process of the same user can then neither
// attach to it nor read or write its memory.
void forbidAttaching();

} // namespace platform::peer
