#include "Logic/History/DayFileCache.hpp"

#include "Logic/History/HistoryStore.hpp"

#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

struct DayFileCache::Day {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    off_t lineEnd = 0;                  // bytes read, up to and including the last line end
    std::string lastBytes;              // the bytes just before lineEnd: an append leaves them as they were
    std::vector<HistorySample> samples; // of the lines before lineEnd
    std::string tail;                   // after lineEnd: a line the service may still be writing
    bool utf8 = true;
};

namespace {

constexpr std::size_t checkedBytes = 64;

bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool unchangedBefore(int fd, const std::string& lastBytes, off_t lineEnd) {
    std::string now(lastBytes.size(), '\0');
    const auto at = lineEnd - off_t(lastBytes.size());
    return ::pread(fd, now.data(), now.size(), at) == ssize_t(now.size()) && now == lastBytes;
}

} // namespace

DayFileCache::DayFileCache() = default;
DayFileCache::~DayFileCache() = default;

void DayFileCache::appendDay(const std::filesystem::path& dir, const std::string& name,
                             std::vector<HistorySample>& out, std::string& buffer) {
    const auto path = dir / name;
    const auto key = path.string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        std::uintmax_t(info.st_size) > HistoryStore::dayFileLimit) {
        if (fd >= 0) ::close(fd);
        days_.erase(key);
        return;
    }
    auto& slot = days_[key];
    const bool sameFile = slot && slot->device == info.st_dev && slot->inode == info.st_ino;
    const bool unchanged = sameFile && slot->size == info.st_size && slot->modified == info.st_mtim;
    if (!unchanged) {
        // Only a file that grew is read on; any other change is read whole.
        const bool grew = sameFile && info.st_size > slot->size && slot->utf8 &&
                          unchangedBefore(fd, slot->lastBytes, slot->lineEnd);
        if (!grew) slot = std::make_unique<Day>();
        const auto text = HistoryStore::readFrom(fd, slot->lineEnd, info.st_size, buffer);
        if (!text) {
            ::close(fd);
            days_.erase(key);
            return;
        }
        const auto newline = text->rfind('\n');
        const std::size_t complete = newline == std::string_view::npos ? 0 : newline + 1;
        const auto lines = text->substr(0, complete);
        if (!HistoryStore::appendSamples(lines, slot->samples)) slot->utf8 = false;
        auto& last = slot->lastBytes;
        last.append(lines.substr(lines.size() - std::min(lines.size(), checkedBytes)));
        if (last.size() > checkedBytes) last.erase(0, last.size() - checkedBytes);
        slot->lineEnd += off_t(complete);
        slot->tail = text->substr(complete);
        slot->device = info.st_dev;
        slot->inode = info.st_ino;
        slot->size = info.st_size;
        slot->modified = info.st_mtim;
    }
    ::close(fd);
    // Like the plain reader: nothing at all from a file that is not UTF-8.
    if (!slot->utf8) return;
    const auto first = out.size();
    out.insert(out.end(), slot->samples.begin(), slot->samples.end());
    if (!HistoryStore::appendSamples(slot->tail, out)) out.resize(first);
}

std::vector<HistorySample> DayFileCache::samplesOfDay(Instant day, const std::filesystem::path& dir) {
    std::vector<HistorySample> out;
    const std::lock_guard lock(mutex_);
    std::string buffer;
    if (const auto name = HistoryStore::fileName(day)) appendDay(dir, *name, out, buffer);
    while (days_.size() > keptDays)
        days_.erase(days_.begin());
    return out;
}

std::vector<HistorySample> DayFileCache::samples(Instant from, Instant to, const std::filesystem::path& dir) {
    std::vector<HistorySample> out;
    const std::lock_guard lock(mutex_);
    const auto names = HistoryStore::fileNames(from, to);
    // One allocation of the size the last reads had: a range reloads every minute.
    std::size_t expected = 0;
    for (const auto& name : names)
        if (const auto day = days_.find((dir / name).string()); day != days_.end())
            expected += day->second->samples.size();
    out.reserve(expected + expected / 8);
    std::string buffer; // what each file added since it was last read
    for (const auto& name : names) {
        const auto first = out.size();
        appendDay(dir, name, out, buffer);
        HistoryStore::keepBetween(from, to, out, first);
    }
    while (days_.size() > keptDays)
        days_.erase(days_.begin());
    return out;
}

} // namespace app
