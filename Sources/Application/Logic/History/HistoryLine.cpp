/*
 * Reads one day-file line into a sample. The canonical reader is tried first, and any line it
 * refuses goes through a strict JSON reader. LineReader walks the text once with a cursor and
 * calls back for each top-level member with its key and a Value; nested arrays and objects are
 * skipped with a bracket stack. Values keep string contents as views into the line, and escapes
 * are undone only when a key or the state word must be compared. The collected members are then
 * checked against the plausibility bounds before a sample is built.
 */
#include "Logic/History/HistoryLine.hpp"

#include "Logic/History/HistoryBounds.hpp"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace app {
namespace {

// A member's kind after reading; none means the key never appeared, which the checks below treat
// like a wrong type.
enum class Kind { none, number, string, boolean, null, composite };

struct Value {
    Kind kind = Kind::none;
    double number = 0; // NaN when the JSON number does not fit a double
    bool boolean = false;
    std::string_view raw; // a string's content between its quotes, escapes undone not yet
    // Set once any backslash is seen, so comparisons know that raw must be decoded first.
    bool escaped = false;
};

// A strict JSON reader for one line: it validates the whole text, keeps the
// top-level scalars and skips nested values without recursion.
class LineReader {
  public:
    // Empty text leaves both cursors equal, so object fails at the opening brace.
    explicit LineReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // Accepts only a whole object followed by optional whitespace; member is called in text order
    // for each key, so a duplicate key reaches it twice.
    template <typename Member> bool object(Member&& member) {
        space();
        if (!take('{')) return false;
        space();
        if (take('}')) return finished();
        for (;;) {
            space();
            Value key;
            if (!string(key)) return false;
            space();
            if (!take(':')) return false;
            space();
            Value value;
            if (!this->value(value)) return false;
            member(key, value);
            space();
            if (take(',')) continue;
            if (take('}')) return finished();
            return false;
        }
    }

  private:
    bool finished() {
        space();
        return p_ == end_;
    }

    void space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }

    bool take(char c) {
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }

    // Compares at most the remaining bytes, so a truncated "tru" at the end fails without reading
    // past end_.
    bool word(std::string_view w) {
        if (std::string_view(p_, end_ - p_).substr(0, w.size()) != w) return false;
        p_ += w.size();
        return true;
    }

    static bool hex(char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    bool string(Value& out) {
        if (!take('"')) return false;
        const char* start = p_;
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out.kind = Kind::string;
                out.raw = std::string_view(start, p_ - start);
                ++p_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                out.escaped = true;
                if (++p_ == end_) return false;
                const char e = *p_++;
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i, ++p_)
                        if (p_ == end_ || !hex(*p_)) return false;
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                }
                continue;
            }
            ++p_;
        }
        return false;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    bool digits() {
        if (p_ == end_ || !digit(*p_)) return false;
        while (p_ != end_ && digit(*p_))
            ++p_;
        return true;
    }

    // JSON number grammar: an optional minus, then 0 or digits not starting with 0, then an
    // optional fraction and exponent; "01" and "1." fail, while "-0" and "2e+3" pass.
    bool number(Value& out) {
        const char* start = p_;
        take('-');
        if (take('0')) {
            if (p_ != end_ && digit(*p_)) return false;
        } else if (!digits()) {
            return false;
        }
        if (take('.') && !digits()) return false;
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (!take('+')) take('-');
            if (!digits()) return false;
        }
        out.kind = Kind::number;
        const auto [rest, error] = std::from_chars(start, p_, out.number);
        // A number beyond double's range, such as 1e400, is still valid JSON but becomes NaN,
        // which every plausibility bound refuses because comparisons with NaN are false.
        if (error != std::errc() || rest != p_) out.number = std::nan("");
        return true;
    }

    bool scalar(Value& out) {
        if (p_ == end_) return false;
        switch (*p_) {
        case '"':
            return string(out);
        case 't':
            // The kind is set before the word is checked; on a mismatch the false ends the whole
            // parse, so that kind is never used.
            out.kind = Kind::boolean, out.boolean = true;
            return word("true");
        case 'f':
            out.kind = Kind::boolean, out.boolean = false;
            return word("false");
        case 'n':
            out.kind = Kind::null;
            return word("null");
        default:
            return number(out);
        }
    }

    bool value(Value& out) {
        if (p_ != end_ && (*p_ == '{' || *p_ == '[')) {
            out.kind = Kind::composite;
            return composite();
        }
        return scalar(out);
    }

    // Skips a nested array or object, however deep, with a stack of its
    // open brackets instead of recursion.
    bool composite() {
        // Consumes the opening bracket; the stack holds one entry for each container still open.
        std::vector<char> open{*p_++};
        bool fresh = true; // just opened: may close at once
        while (!open.empty()) {
            space();
            const char closer = open.back() == '{' ? '}' : ']';
            // A closer is taken first only right after an opening, so [] and {} pass, while a
            // trailing comma as in [1,] leaves fresh false and the ] then fails as a value.
            if (fresh && take(closer)) {
                open.pop_back();
            } else {
                if (open.back() == '{') {
                    Value key;
                    if (!string(key)) return false;
                    space();
                    if (!take(':')) return false;
                    space();
                }
                if (p_ != end_ && (*p_ == '{' || *p_ == '[')) {
                    open.push_back(*p_++);
                    fresh = true;
                    continue;
                }
                Value ignored;
                if (!scalar(ignored)) return false;
            }
            // After a value: a comma continues the innermost container, a
            // closer ends it and the one around it continues.
            for (;;) {
                // The outermost container has closed, so the nested value is over and control
                // returns to object.
                if (open.empty()) return true;
                space();
                if (take(',')) {
                    fresh = false;
                    break;
                }
                // Neither a comma nor the matching closer, as in [1}, makes the text invalid.
                if (!take(open.back() == '{' ? '}' : ']')) return false;
                open.pop_back();
            }
        }
        return true;
    }

    const char* p_;
    const char* end_;
};

// Encodes a code point as one to four UTF-8 bytes chosen by range; 0xE9 gives C3 A9.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The digits were already checked as hex by string, so the parse result is not inspected.
unsigned hexCode(std::string_view four) {
    unsigned code = 0;
    std::from_chars(four.data(), four.data() + four.size(), code, 16);
    return code;
}

// The text of a validated JSON string: escapes undone (the rare path).
std::string unescaped(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out += raw[i];
            continue;
        }
        // Stays in range because a validated string never ends with a lone backslash.
        const char e = raw[++i];
        if (e != 'u') {
            static constexpr std::string_view from = "\"\\/bfnrt", to = "\"\\/\b\f\n\r\t";
            // find always succeeds here because string accepted only these escape letters; \n
            // becomes a newline byte.
            out += to[from.find(e)];
            continue;
        }
        unsigned code = hexCode(raw.substr(i + 1, 4));
        i += 4;
        if (code >= 0xD800 && code < 0xDC00 && i + 6 < raw.size() && raw.substr(i + 1, 2) == "\\u") {
            const unsigned low = hexCode(raw.substr(i + 3, 4));
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
        }
        appendUtf8(out, code);
    }
    return out;
}

bool textIs(const Value& value, std::string_view text) {
    return value.escaped ? unescaped(value.raw) == text : value.raw == text;
}

// 80 passes; 80.5, infinity and NaN do not.
bool integral(double value) {
    return std::isfinite(value) && std::floor(value) == value;
}

} // namespace

// The fast reader answers most lines, and only the lines it refuses pay for full JSON validation.
std::optional<HistorySample> parseHistoryLine(std::string_view line) {
    if (auto sample = parseCanonicalHistoryLine(line)) return sample;
    return parseJsonHistoryLine(line);
}

std::optional<HistorySample> parseJsonHistoryLine(std::string_view line) {
    Value t, p, ct, c, s, g;
    LineReader reader(line);
    const bool valid = reader.object([&](const Value& key, const Value& value) {
        // The service's own keys take the short way; a key spelled with escapes the long one.
        const std::string decoded = key.escaped ? unescaped(key.raw) : std::string();
        const std::string_view name = key.escaped ? std::string_view(decoded) : key.raw;
        // Only the single-letter keys and "ct" are kept; a later duplicate overwrites an earlier
        // one, and unknown members are ignored.
        if (name.size() == 1) {
            switch (name[0]) {
            case 't':
                t = value;
                break;
            case 'p':
                p = value;
                break;
            case 'c':
                c = value;
                break;
            case 's':
                s = value;
                break;
            case 'g':
                g = value;
                break;
            default:
                break;
            }
        } else if (name.size() == 2 && name[0] == 'c' && name[1] == 't') {
            ct = value;
        }
    });
    if (!valid) return std::nullopt;

    // A missing or non-numeric t or p refuses the line; t may carry a fraction, but p must be
    // whole.
    if (t.kind != Kind::number || !plausibleTime(t.number)) return std::nullopt;
    if (p.kind != Kind::number || !integral(p.number) || !plausiblePct(p.number)) return std::nullopt;

    HistorySample sample;
    sample.date = instantFromSeconds(t.number);
    // The cast is exact because p is a whole number from 0 to 100.
    sample.pct = static_cast<int>(p.number);

    // Tenths of a degree; older lines wrote "c", in tenths when whole, in degrees otherwise.
    std::optional<double> temp;
    // "ct" wins over "c": ct 315 gives 31.5, c 315 also gives 31.5, and c 31.5 is taken as
    // degrees.
    if (ct.kind == Kind::number)
        temp = ct.number / 10;
    else if (c.kind == Kind::number)
        temp = integral(c.number) ? c.number / 10 : c.number;
    // An implausible temperature is dropped, but the line is kept.
    if (temp && plausibleCelsius(*temp)) sample.temp = temp;

    // A state of another JSON type leaves the sample's default state, and an unknown word becomes
    // other.
    if (s.kind == Kind::string) {
        sample.state = textIs(s, "allow")       ? ChargeWord::allow
                       : textIs(s, "hold")      ? ChargeWord::hold
                       : textIs(s, "discharge") ? ChargeWord::discharge
                                                : ChargeWord::other;
    }
    // Accepts true or false, or the numbers 0 and 1; anything else leaves plugged at its default.
    if (g.kind == Kind::boolean)
        sample.plugged = g.boolean;
    else if (g.kind == Kind::number && (g.number == 0 || g.number == 1))
        sample.plugged = g.number == 1;
    return sample;
}

} // namespace app
