// The service's own line layout, read without a general JSON parser: the keys
// in the order the service sorts them, no spaces, integers of at most fifteen
// digits (so they convert to a double exactly, as the JSON reader's do).
#include "Logic/History/HistoryBounds.hpp"
#include "Logic/History/HistoryLine.hpp"

#include <cstdint>
#include <cstring>
#include <vector>

namespace app {
namespace {

// Eight ASCII digits in a little-endian word, and their value.
bool eightDigits(std::uint64_t chunk) {
    return (chunk & 0xF0F0F0F0F0F0F0F0) == 0x3030303030303030 &&
           ((chunk + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) == 0x3030303030303030;
}

std::uint64_t eightDigitValue(std::uint64_t chunk) {
    chunk = ((chunk & 0x0F0F0F0F0F0F0F0F) * 2561) >> 8;
    chunk = ((chunk & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    return ((chunk & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
}

template <std::size_t N>
[[gnu::always_inline]] inline bool take(const char*& p, const char* end, const char (&text)[N]) {
    if (std::size_t(end - p) < N - 1 || std::memcmp(p, text, N - 1) != 0) return false;
    p += N - 1;
    return true;
}

// A JSON integer: no leading zero, no "-0", at most 15 digits.
[[gnu::always_inline]] inline bool integer(const char*& p, const char* end, std::int64_t& out) {
    const bool negative = p != end && *p == '-';
    const char* first = p + negative;
    const char* q = first;
    std::uint64_t value = 0;
    if (end - q >= 8) { // a time stamp's first eight digits at once
        std::uint64_t chunk;
        std::memcpy(&chunk, q, 8);
        if (eightDigits(chunk)) {
            value = eightDigitValue(chunk);
            q += 8;
        }
    }
    while (q != end && *q >= '0' && *q <= '9' && q - first < 16)
        value = value * 10 + std::uint64_t(*q++ - '0');
    const auto digits = q - first;
    if (digits == 0 || digits > 15 || (digits > 1 && *first == '0') || (negative && value == 0)) return false;
    p = q;
    if (p != end && (*p == '.' || *p == 'e' || *p == 'E')) return false;
    out = negative ? -std::int64_t(value) : std::int64_t(value);
    return true;
}

// The state word after its opening quote: plain printable ASCII without
// escapes, up to the closing quote. The service's three words come first.
[[gnu::always_inline]] inline bool stateWord(const char*& p, const char* end, ChargeWord& word) {
    if (take(p, end, "allow\""))
        word = ChargeWord::allow;
    else if (take(p, end, "hold\""))
        word = ChargeWord::hold;
    else if (take(p, end, "discharge\""))
        word = ChargeWord::discharge;
    else {
        while (p != end && *p != '"') {
            if (*p < 0x20 || *p > 0x7E || *p == '\\') return false;
            ++p;
        }
        if (p == end) return false;
        ++p;
        word = ChargeWord::other;
    }
    return true;
}

// One line from `p`: its end ('\n' or `end`), or nullptr.
[[gnu::always_inline]] inline const char* readLine(const char* p, const char* end, HistorySample& sample) {
    if (!take(p, end, "{")) return nullptr;
    std::int64_t ct = 0, pct = 0, t = 0, wt = 0;
    const bool hasTemp = take(p, end, "\"ct\":");
    if (hasTemp && !(integer(p, end, ct) && take(p, end, ","))) return nullptr;
    bool plugged;
    if (take(p, end, "\"g\":true"))
        plugged = true;
    else if (take(p, end, "\"g\":false"))
        plugged = false;
    else
        return nullptr;
    take(p, end, ",\"hot\":true"); // the service's heat flag: not read
    ChargeWord state;
    if (!(take(p, end, ",\"p\":") && integer(p, end, pct) && take(p, end, ",\"s\":\"") &&
          stateWord(p, end, state) && take(p, end, ",\"t\":") && integer(p, end, t)))
        return nullptr;
    if (take(p, end, ",\"wt\":") && !integer(p, end, wt)) return nullptr;
    if (!take(p, end, "}") || (p != end && *p != '\n')) return nullptr;
    if (!plausibleTime(double(t)) || !plausiblePct(double(pct))) return nullptr;

    sample.date = instantFromSeconds(double(t));
    sample.pct = static_cast<int>(pct);
    sample.state = state;
    sample.plugged = plugged;
    const double celsius = double(ct) / 10;
    sample.temp = hasTemp && plausibleCelsius(celsius) ? std::optional(celsius) : std::nullopt;
    return p;
}

} // namespace

// Flattened: the output's growth inlined into the loop, which then keeps the
// line's values in registers.
[[gnu::flatten]] const char* readCanonicalHistoryLines(const char* p, const char* end,
                                                       std::vector<HistorySample>& out) {
    while (p != end) {
        // Read in place: a sample put together elsewhere and copied in
        // stalled on loading back the bytes just stored.
        const char* lineEnd = readLine(p, end, out.emplace_back());
        if (!lineEnd) {
            out.pop_back();
            break;
        }
        p = lineEnd == end ? end : lineEnd + 1;
    }
    return p;
}

std::optional<HistorySample> parseCanonicalHistoryLine(std::string_view line) {
    HistorySample sample;
    const char* end = line.data() + line.size();
    const char* read = readLine(line.data(), end, sample);
    if (!read || read != end) return std::nullopt; // an empty view may have no data at all
    return sample;
}

} // namespace app
