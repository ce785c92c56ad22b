#pragma once

#include "Logic/History/HistorySample.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace app {

// The day files as HistoryStore reads them, keeping what was read: a past
// day does not change, so its samples are kept, keyed by the file's identity,
// size and modification time; a file that only grew since (today's) is read
// on from the last line end read. Safe on any thread; callers share one.
class DayFileCache {
  public:
    DayFileCache();
    ~DayFileCache();

    // As HistoryStore::samplesOfDay and HistoryStore::samples.
    std::vector<HistorySample> samplesOfDay(Instant day, const std::filesystem::path& dir);
    std::vector<HistorySample> samples(Instant from, Instant to, const std::filesystem::path& dir);

    // Days kept at most (the oldest go first): a month and the day before it.
    static constexpr std::size_t keptDays = 32;

  private:
    struct Day;
    void appendDay(const std::filesystem::path& dir, const std::string& name, std::vector<HistorySample>& out,
                   std::string& buffer);

    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Day>> days_; // by file name, so by date
};

} // namespace app
