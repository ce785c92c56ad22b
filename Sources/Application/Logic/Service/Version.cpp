/*
 * Compares dotted version strings piece by piece as signed integers of any length, and tests
 * whether a version is only digits and dots. Each piece is reduced to a sign and a digit run
 * without leading zeros. Magnitudes compare first by length, then by characters, so no piece is
 * ever converted to a machine integer and none can overflow.
 */
#include "Logic/Service/Version.hpp"

#include <algorithm>
#include <vector>

namespace app::version {
namespace {

std::vector<std::string_view> parts(std::string_view version) {
    std::vector<std::string_view> list;
    for (std::size_t start = 0;;) {
        const auto dot = version.find('.', start);
        // A trailing dot gives an empty last piece, and "" gives one empty piece; compare drops
        // them and isPlain rejects them.
        list.push_back(
            version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return list;
        start = dot + 1;
    }
}

bool digits(std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A part as a signed number of any length: its sign and its digits without
// leading zeros, "" for 0. A part that is no integer counts as 0.
struct Number {
    bool negative = false;
    std::string_view magnitude;
};

Number numeric(std::string_view part) {
    Number n;
    if (!part.empty() && (part.front() == '-' || part.front() == '+')) {
        n.negative = part.front() == '-';
        part.remove_prefix(1);
    }
    // A lone sign or any non-digit makes the whole piece zero, so "+", "-" and "2b" all compare
    // equal to 0.
    if (part.empty() || !digits(part)) return {};
    const auto first = part.find_first_not_of('0');
    // An all-zero run is zero with no sign, so "-0" equals "0" and "+00".
    if (first == std::string_view::npos) return {};
    n.magnitude = part.substr(first);
    return n;
}

int compareMagnitudes(std::string_view x, std::string_view y) {
    // Without leading zeros, a longer run is the larger number: "10" beats "9" on length before
    // characters are compared.
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    const int c = x.compare(y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int compareParts(std::string_view a, std::string_view b) {
    const auto x = numeric(a), y = numeric(b);
    if (x.negative != y.negative) return x.negative ? -1 : 1;
    const int c = compareMagnitudes(x.magnitude, y.magnitude);
    // When both are negative, the larger magnitude is the smaller number, so -10 sorts below -9.
    return x.negative ? -c : c;
}

} // namespace

int compare(std::string_view a, std::string_view b) {
    // Empty pieces are dropped: 2..3 is 2.3.
    const auto pieces = [](std::string_view v) {
        auto list = parts(v);
        std::erase(list, std::string_view{});
        return list;
    };
    const auto pa = pieces(a), pb = pieces(b);
    for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        // The shorter list is padded with "", which counts as 0: 1.2 equals 1.2.0 but is below
        // 1.2.1.
        const int c = compareParts(i < pa.size() ? pa[i] : "", i < pb.size() ? pb[i] : "");
        if (c != 0) return c;
    }
    return 0;
}

bool isPlain(std::string_view version) {
    const auto list = parts(version);
    return std::all_of(list.begin(), list.end(), [](std::string_view p) { return !p.empty() && digits(p); });
}

} // namespace app::version
