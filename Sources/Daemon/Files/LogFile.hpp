#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Stamps a message with the time ("2026-03-14T09:30:05Z  message"), echoes it
// to standard output and appends it to daemon.log. Never fails.
void log(std::string_view message);

// The service's log file: daemon.log in the log directory, moved to
// daemon.log.1 when the next line would take it past the cap.
namespace LogFile {

inline constexpr std::size_t defaultCap = 4 * 1024 * 1024; // 4 MiB, one old generation beside it

enum class Kind { directory, regular };

// The line `log` writes for `message` at `secondsSince1970`.
std::string line(double secondsSince1970, std::string_view message);

std::string directory();

void append(std::string_view line);
// The open daemon.log, opened on first use; nothing when it cannot be opened.
std::optional<int> open();
void rotate();

// Sets the directory to 0755 and the log files to 0644, following no symbolic
// link. One entry per repair: the path or name, a space and "700 → 755".
std::vector<std::string> repairPermissions();
// Changes the mode of `fd` when it is of `kind` and differs; the repair text.
std::optional<std::string> setMode(int fd, Kind kind, unsigned mode);

// Closes the file and starts over in `directory` with `cap` (self-tests, tests).
void reset(const std::string& directory, std::size_t cap);

} // namespace LogFile
