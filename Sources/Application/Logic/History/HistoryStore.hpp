#pragma once

#include "Logic/History/HistorySample.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The application's read-only view of the history the charge service records:
// one file per local day, "<yyyy-MM-dd>.jsonl", one JSON object per line.
// Nothing fails: a missing or unreadable file or directory, and every line
// that does not parse, simply yields nothing. Safe on any thread.
namespace app::HistoryStore {

struct Summary {
    std::int64_t days = 0;
    std::int64_t bytes = 0;
    bool operator==(const Summary&) const = default;
};

// A day the service writes is about 100 KB; a file far past that is not one
// of its days, and reading it whole would take the memory it is large: it
// yields nothing, like an unreadable one.
inline constexpr std::size_t dayFileLimit = std::size_t(32) << 20;

// "/Library/Application Support/Tovrin/history" under the system root.
const std::filesystem::path& directory();

// The samples of the local day that contains `day`, in file order.
std::vector<HistorySample> samplesOfDay(Instant day, const std::filesystem::path& dir = directory());

// The samples with from ≤ date ≤ to, day by day and in file order within a day.
std::vector<HistorySample> samples(Instant from, Instant to, const std::filesystem::path& dir = directory());

// Every day file in the directory, whatever the retention.
Summary summary(const std::filesystem::path& dir = directory());

// An open day file from `offset` to its end, `size` bytes long when last
// looked at, read into `buffer`; nothing on a read error or for more than the
// limit. The buffer keeps its size from read to read, so its bytes are not
// cleared for each.
std::optional<std::string_view> readFrom(int fd, off_t offset, off_t size, std::string& buffer);

// The lines of one day file's text (or of a piece of it cut at a line end);
// nothing at all, and false, when it is not UTF-8.
bool appendSamples(std::string_view text, std::vector<HistorySample>& out);

// The day files from the local day of `from` to that of `to`, by name.
std::optional<std::string> fileName(Instant day);
std::vector<std::string> fileNames(Instant from, Instant to);
// Drops the samples from `first` on that lie outside from…to.
void keepBetween(Instant from, Instant to, std::vector<HistorySample>& out, std::size_t first);

} // namespace app::HistoryStore
