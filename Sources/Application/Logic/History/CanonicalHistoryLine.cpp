// The service's own line layout, read without a general JSON parser: the keys
// in the order the service sorts them, no spaces, integers of at most fifteen
// digits (so they convert to a double exactly, as the JSON reader's do).
#include "Logic/History/HistoryBounds.hpp"
#include "Logic/History/HistoryLine.hpp"

#include <cstdint>
#include <cstring>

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

class Cursor {
  public:
    explicit Cursor(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool literal(std::string_view text) {
        if (std::size_t(end_ - p_) < text.size() || std::memcmp(p_, text.data(), text.size()) != 0)
            return false;
        p_ += text.size();
        return true;
    }

    // A JSON integer: no leading zero, no "-0", at most 15 digits.
    [[gnu::always_inline]] bool integer(std::int64_t& out) {
        const bool negative = p_ != end_ && *p_ == '-';
        if (negative) ++p_;
        const char* first = p_;
        std::int64_t value = 0;
        // A time stamp's first eight digits at once.
        if (end_ - p_ >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p_, 8);
            if (eightDigits(chunk)) {
                value = std::int64_t(eightDigitValue(chunk));
                p_ += 8;
            }
        }
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9' && p_ - first < 16)
            value = value * 10 + (*p_++ - '0');
        const auto digits = p_ - first;
        if (digits == 0 || digits > 15 || (digits > 1 && *first == '0') || (negative && value == 0))
            return false;
        if (p_ != end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E' || (*p_ >= '0' && *p_ <= '9')))
            return false;
        out = negative ? -value : value;
        return true;
    }

    // A string of plain printable ASCII without escapes, after its opening quote.
    bool word(std::string_view& out) {
        const char* first = p_;
        while (p_ != end_ && *p_ != '"') {
            if (*p_ < 0x20 || *p_ > 0x7E || *p_ == '\\') return false;
            ++p_;
        }
        if (p_ == end_) return false;
        out = std::string_view(first, std::size_t(p_ - first));
        ++p_;
        return true;
    }

    bool atEnd() const { return p_ == end_; }

  private:
    const char* p_;
    const char* end_;
};

template <std::size_t N> bool is(std::string_view word, const char (&text)[N]) {
    return word.size() == N - 1 && std::memcmp(word.data(), text, N - 1) == 0;
}

} // namespace

bool readCanonicalHistoryLine(std::string_view line, HistorySample& sample) {
    Cursor at(line);
    if (!at.literal("{")) return false;
    std::int64_t ct = 0, p = 0, t = 0, wt = 0;
    const bool hasTemp = at.literal("\"ct\":");
    if (hasTemp && !(at.integer(ct) && at.literal(","))) return false;
    bool plugged;
    if (at.literal("\"g\":true"))
        plugged = true;
    else if (at.literal("\"g\":false"))
        plugged = false;
    else
        return false;
    at.literal(",\"hot\":true"); // the service's heat flag: not read
    std::string_view state;
    if (!(at.literal(",\"p\":") && at.integer(p) && at.literal(",\"s\":\"") && at.word(state) &&
          at.literal(",\"t\":") && at.integer(t)))
        return false;
    if (at.literal(",\"wt\":") && !at.integer(wt)) return false;
    if (!at.literal("}") || !at.atEnd()) return false;
    if (!plausibleTime(double(t)) || !plausiblePct(double(p))) return false;

    sample.date = instantFromSeconds(double(t));
    sample.pct = static_cast<int>(p);
    sample.plugged = plugged;
    sample.state = is(state, "allow")       ? ChargeWord::allow
                   : is(state, "hold")      ? ChargeWord::hold
                   : is(state, "discharge") ? ChargeWord::discharge
                                            : ChargeWord::other;
    const double celsius = double(ct) / 10;
    sample.temp = hasTemp && plausibleCelsius(celsius) ? std::optional(celsius) : std::nullopt;
    return true;
}

std::optional<HistorySample> parseCanonicalHistoryLine(std::string_view line) {
    HistorySample sample;
    if (!readCanonicalHistoryLine(line, sample)) return std::nullopt;
    return sample;
}

} // namespace app
