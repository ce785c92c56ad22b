#include "Logic/History/HistoryStore.hpp"

#include "Logic/History/HistoryLine.hpp"
#include "Logic/Time/LocalCalendar.hpp"
#include "Platform/SysRoot.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace app::HistoryStore {
namespace {

constexpr std::size_t shortestServiceLine = 40; // bytes: "{"g":true,"p":80,"s":"hold","t":1773497100}"

// The history directory, opened once for a load: each day file is then found
// by its name alone, not by walking its whole path again.
int openDirectory(const std::filesystem::path& dir) {
    return ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The whole regular file `name` in `directory`, read into `buffer`; nothing
// for anything else, and for a file past the limit. Opened without blocking,
// so a FIFO or a device put in its place cannot hang a load.
std::optional<std::string_view> readFile(int directory, const std::string& name, std::string& buffer) {
    const int fd = ::openat(directory, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string_view> text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) text = readFrom(fd, 0, info.st_size, buffer);
    ::close(fd);
    return text;
}

// Valid UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool isUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = s + text.size();
    while (s != end) {
        if (end - s >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, s, 8);
            if ((chunk & 0x8080808080808080ULL) == 0) {
                s += 8;
                continue;
            }
        }
        const unsigned c = *s;
        if (c < 0x80) {
            ++s;
            continue;
        }
        int more;
        unsigned code;
        if (c >= 0xC2 && c <= 0xDF)
            more = 1, code = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2, code = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3, code = c & 0x07;
        else
            return false;
        if (end - s <= more) return false;
        for (int i = 1; i <= more; ++i) {
            if ((s[i] & 0xC0) != 0x80) return false;
            code = (code << 6) | (s[i] & 0x3F);
        }
        if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        s += more + 1;
    }
    return true;
}

void appendDay(int directory, const std::string& name, std::string& buffer, std::vector<HistorySample>& out) {
    if (const auto text = readFile(directory, name, buffer)) appendSamples(*text, out);
}

} // namespace

std::optional<std::string_view> readFrom(int fd, off_t offset, off_t size, std::string& buffer) {
    if (size < offset || std::uintmax_t(size - offset) > dayFileLimit) return std::nullopt;
    // Straight into the buffer, with room to notice a file that grew meanwhile.
    std::size_t used = 0;
    if (const auto room = std::size_t(size - offset) + 4096; room > buffer.size()) buffer.resize(room);
    for (;;) {
        if (used == buffer.size()) {
            if (used > dayFileLimit) return std::nullopt; // grown past the limit since
            buffer.resize(std::min(buffer.size() * 2, dayFileLimit + 1));
        }
        const ssize_t n = ::pread(fd, buffer.data() + used, buffer.size() - used, offset + off_t(used));
        if (n > 0)
            used += std::size_t(n);
        else if (n == 0)
            return std::string_view(buffer.data(), used);
        else if (errno != EINTR)
            return std::nullopt;
    }
}

const std::filesystem::path& directory() {
    static const std::filesystem::path path =
        platform::systemPath("/Library/Application Support/Tovrin/history");
    return path;
}

bool appendSamples(std::string_view text, std::vector<HistorySample>& out) {
    const auto first = out.size();
    if (const auto wanted = first + text.size() / shortestServiceLine; wanted > out.capacity())
        out.reserve(std::max(wanted, 2 * out.capacity())); // still doubling, day after day
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        // The service's own lines are plain ASCII, checked as they are read
        // (and found to end where they do); any other line is checked before
        // the JSON reader sees it.
        p = readCanonicalHistoryLines(p, end, out);
        if (p == end) break;
        const auto* newline = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        const std::string_view line(p, std::size_t((newline ? newline : end) - p));
        if (!isUtf8(line)) {
            out.resize(first);
            return false;
        }
        if (!line.empty())
            if (auto other = parseJsonHistoryLine(line)) out.push_back(*other);
        if (!newline) break;
        p = newline + 1;
    }
    return true;
}

std::optional<std::string> fileName(Instant day) {
    const auto name = calendar::dayName(day);
    if (!name) return std::nullopt;
    return *name + ".jsonl";
}

std::vector<std::string> fileNames(Instant from, Instant to) {
    std::vector<std::string> names;
    auto day = calendar::startOfDay(from);
    const auto last = calendar::startOfDay(to);
    if (!day || !last) return names;
    while (*day <= *last) {
        if (auto name = fileName(*day)) names.push_back(std::move(*name));
        // From the next day's wall-clock start, so a day that begins after a
        // skipped midnight does not shift the days after it.
        const auto next = calendar::addDays(*day, 1);
        const auto nextStart = next ? calendar::startOfDay(*next) : std::nullopt;
        if (!nextStart || *nextStart <= *day) break;
        day = nextStart;
    }
    return names;
}

std::vector<HistorySample> samplesOfDay(Instant day, const std::filesystem::path& dir) {
    std::vector<HistorySample> out;
    const auto name = fileName(day);
    const int directory = name ? openDirectory(dir) : -1;
    if (directory < 0) return out;
    std::string buffer;
    appendDay(directory, *name, buffer, out);
    ::close(directory);
    return out;
}

std::vector<HistorySample> samples(Instant from, Instant to, const std::filesystem::path& dir) {
    std::vector<HistorySample> out;
    const auto names = fileNames(from, to);
    const int directory = names.empty() ? -1 : openDirectory(dir);
    if (directory < 0) return out;
    // Room for every line at once: growing a year's samples step by step
    // would touch (and fault in) twice the memory. Pages never written cost nothing.
    std::size_t bytes = 0;
    for (const auto& name : names)
        if (struct stat info{}; ::fstatat(directory, name.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode))
            bytes += static_cast<std::size_t>(info.st_size);
    out.reserve(bytes / shortestServiceLine);
    std::string buffer; // one day's file at a time
    for (const auto& name : names) {
        const auto first = out.size();
        appendDay(directory, name, buffer, out);
        keepBetween(from, to, out, first);
    }
    ::close(directory);
    return out;
}

void keepBetween(Instant from, Instant to, std::vector<HistorySample>& out, std::size_t first) {
    const auto outside = [&](const HistorySample& s) { return !(from <= s.date && s.date <= to); };
    out.erase(std::remove_if(out.begin() + std::ptrdiff_t(first), out.end(), outside), out.end());
}

Summary summary(const std::filesystem::path& dir) {
    Summary result;
    std::error_code error;
    std::filesystem::directory_iterator entries(dir, error);
    if (error) return result;
    for (const auto& entry : entries) {
        const auto name = entry.path().filename().string();
        if (name.size() < 6 || name.compare(name.size() - 6, 6, ".jsonl") != 0) continue;
        ++result.days;
        std::error_code sizeError;
        if (entry.is_regular_file(sizeError)) {
            const auto size = entry.file_size(sizeError);
            if (!sizeError) result.bytes += static_cast<std::int64_t>(size);
        }
    }
    return result;
}

} // namespace app::HistoryStore
