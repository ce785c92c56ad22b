#pragma once

// A realistic recorded history for tests and benchmarks: day files as the
// charge service writes them, in the system time zone, at the recorder's
// densest cadence (a line every 55 s) or its sparsest (every 300 s).

#include "Logic/Time/Instant.hpp"

#include <cstddef>
#include <filesystem>

namespace app::test {

enum class Cadence { densest = 55, sparsest = 300 };

// Writes the `days` local days that end with the day containing `lastDay`
// into `dir` (created if needed); returns the number of lines written.
std::size_t writeHistory(const std::filesystem::path& dir, Instant lastDay, int days, Cadence cadence);

// A fresh directory under the temporary directory, removed with the object.
class TemporaryDirectory {
  public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

} // namespace app::test
