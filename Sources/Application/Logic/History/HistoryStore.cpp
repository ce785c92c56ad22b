#include "Logic/History/HistoryStore.hpp"

#include "Logic/History/HistoryLine.hpp"
#include "Logic/Time/LocalCalendar.hpp"
#include "Platform/SysRoot.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace app::HistoryStore {
namespace {

// Valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF), with
// a fast path over ASCII, which is all the service writes.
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

// The whole regular file into `text`; false for anything else. Opened without
// blocking, so a FIFO or a device put in its place cannot hang a load.
bool readFile(const std::filesystem::path& path, std::string& text) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // Straight into the text, with room to notice a file that grew meanwhile.
    std::size_t used = 0;
    text.resize(ok ? static_cast<std::size_t>(info.st_size) + 4096 : 0);
    while (ok) {
        if (used == text.size()) text.resize(text.size() * 2);
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n > 0)
            used += static_cast<std::size_t>(n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
            ok = false;
    }
    text.resize(ok ? used : 0);
    ::close(fd);
    return ok;
}

void appendDay(Instant day, const std::filesystem::path& dir, std::string& text,
               std::vector<HistorySample>& out) {
    const auto name = calendar::dayName(day);
    if (!name || !readFile(dir / (*name + ".jsonl"), text)) return;
    appendSamples(text, out);
}

} // namespace

const std::filesystem::path& directory() {
    static const std::filesystem::path path =
        platform::systemPath("/Library/Application Support/Tovrin/history");
    return path;
}

void appendSamples(std::string_view text, std::vector<HistorySample>& out) {
    if (!isUtf8(text)) return;
    constexpr std::size_t shortestServiceLine = 40;
    if (const auto wanted = out.size() + text.size() / shortestServiceLine; wanted > out.capacity())
        out.reserve(std::max(wanted, 2 * out.capacity())); // still doubling, day after day
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        const auto* newline = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        const char* const lineEnd = newline ? newline : end;
        if (lineEnd != p)
            if (auto sample = parseHistoryLine(std::string_view(p, std::size_t(lineEnd - p))))
                out.push_back(*sample);
        if (!newline) break;
        p = newline + 1;
    }
}

std::vector<HistorySample> samplesOfDay(Instant day, const std::filesystem::path& dir) {
    std::vector<HistorySample> out;
    std::string text;
    appendDay(day, dir, text, out);
    return out;
}

std::vector<HistorySample> samples(Instant from, Instant to, const std::filesystem::path& dir) {
    std::vector<HistorySample> out;
    auto day = calendar::startOfDay(from);
    const auto last = calendar::startOfDay(to);
    if (!day || !last) return out;
    std::string text; // one day's file at a time
    while (*day <= *last) {
        const auto first = out.size();
        appendDay(*day, dir, text, out);
        const auto outside = [&](const HistorySample& s) { return !(from <= s.date && s.date <= to); };
        out.erase(std::remove_if(out.begin() + std::ptrdiff_t(first), out.end(), outside), out.end());
        // From the next day's wall-clock start, so a day that begins after a
        // skipped midnight does not shift the days after it.
        const auto next = calendar::addDays(*day, 1);
        const auto nextStart = next ? calendar::startOfDay(*next) : std::nullopt;
        if (!nextStart || *nextStart <= *day) break;
        day = nextStart;
    }
    return out;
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
