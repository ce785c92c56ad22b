/*
 * Tests parseHistoryLine, which turns one line of a day file into a sample or nothing. The
 * service's exact layout goes to parseCanonicalHistoryLine, and any other layout to
 * parseJsonHistoryLine. The tests cover the keys read, the lines refused, deep nesting, and
 * whether both readers give equal samples.
 */
#include "Logic/History/HistoryLine.hpp"

#include <gtest/gtest.h>

using namespace app;

namespace {

// The expected sample, with the time in seconds since 1970 and an absent temperature as nullopt.
struct Expect {
    double t;
    int pct;
    ChargeWord state;
    bool plugged;
    std::optional<double> temp;
};

} // namespace

// t may be fractional, and p must have an integral value, though 80.0 and 8e1 pass. An unknown s
// string gives other and a non-string s gives allow. g is plugged only for true or 1. ct is read
// in tenths and wins over c, and c reads 315 and 31.5 alike. Escaped keys, unknown nested values
// and a trailing \r are accepted.
TEST(HistoryLine, ReadsTheKeysTheServiceWrites) {
    struct Case {
        const char* line;
        Expect want;
    };
    const Case cases[] = {
        {R"({"ct":315,"g":true,"hot":true,"p":80,"s":"hold","t":1773497100,"wt":-52})",
         {1773497100, 80, ChargeWord::hold, true, 31.5}},
        {R"({"p":80.0,"t":1773497100.75})", {1773497100.75, 80, ChargeWord::allow, false, std::nullopt}},
        {R"({"c":315,"p":8e1,"t":1})", {1, 80, ChargeWord::allow, false, 31.5}},
        {R"({"c":31.5,"p":80,"t":1})", {1, 80, ChargeWord::allow, false, 31.5}},
        {R"({"c":300,"ct":315,"p":80,"t":1})", {1, 80, ChargeWord::allow, false, 31.5}},
        {R"({"c":"31","ct":null,"p":80,"t":1})", {1, 80, ChargeWord::allow, false, std::nullopt}},
        {R"({"p":80,"s":"discharge","g":false,"t":1})", {1, 80, ChargeWord::discharge, false, std::nullopt}},
        {R"({"p":80,"s":"paused","t":1})", {1, 80, ChargeWord::other, false, std::nullopt}},
        {R"({"p":80,"s":7,"g":"yes","t":1})", {1, 80, ChargeWord::allow, false, std::nullopt}},
        {R"({"p":80,"g":1,"t":1})", {1, 80, ChargeWord::allow, true, std::nullopt}},
        {R"({"p":80,"g":2,"t":1})", {1, 80, ChargeWord::allow, false, std::nullopt}},
        {R"( { "\u0074" : 1 , "p" : 80 , "\u0073" : "h\u006fld" , "x" : [ {"a":[1,{}]} , [] ] } )",
         {1, 80, ChargeWord::hold, false, std::nullopt}},
        {"{\"p\":80,\"t\":1}\r", {1, 80, ChargeWord::allow, false, std::nullopt}},
        // The later of two equal keys wins.
        {R"({"p":80,"p":81,"t":1})", {1, 81, ChargeWord::allow, false, std::nullopt}},
        // Temperatures no battery reaches read as none.
        {R"({"ct":1e300,"p":80,"t":1})", {1, 80, ChargeWord::allow, false, std::nullopt}},
        {R"({"ct":-99999,"p":80,"t":1})", {1, 80, ChargeWord::allow, false, std::nullopt}},
    };
    for (const auto& c : cases) {
        const auto sample = parseHistoryLine(c.line);
        ASSERT_TRUE(sample) << c.line;
        EXPECT_EQ(secondsSince1970(sample->date), c.want.t) << c.line;
        EXPECT_EQ(sample->pct, c.want.pct) << c.line;
        EXPECT_EQ(sample->state, c.want.state) << c.line;
        EXPECT_EQ(sample->plugged, c.want.plugged) << c.line;
        EXPECT_EQ(sample->temp, c.want.temp) << c.line;
    }
}

// Refused lines include anything other than an object and lines missing p or t. Also refused: p
// that is not an integral number, truncated lines or trailing text, and strict JSON grammar errors
// such as leading zeros, "1.", trailing commas, bad escapes and a raw tab. Out-of-range t
// (negative, 1e300, 1e400) and p (negative, above 100) are refused too.
TEST(HistoryLine, RefusesWhatIsNotASampleObject) {
    const char* lines[] = {
        "",
        "   ",
        "[1,2]",
        "80",
        "\"text\"",
        "null",
        R"({"p":80})",
        R"({"t":1})",
        R"({"p":80.5,"t":1})",
        R"({"p":"80","t":1})",
        R"({"p":true,"t":1})",
        R"({"p":80,"t":"1"})",
        R"({"p":80,"t":null})",
        // Cut short by a concurrent append, or not JSON at all.
        R"({"ct":315,"g":true,"p":80,"s":"al)",
        R"({"p":80,"t":1)",
        R"({"p":80,"t":1}})",
        R"({"p":80,"t":1},)",
        R"({"p":80,"t":1} x)",
        R"({"p":80,"t":01})",
        R"({"p":80,"t":1.})",
        R"({"p":80,"t":-})",
        R"({"p":80,"t":1,})",
        R"({p:80,"t":1})",
        R"({"p":80,"t":1,"x":[1,]})",
        R"({"p":80,"t":1,"x":[1}})",
        R"({"p":80,"t":1,"x":"\q"})",
        "{\"p\":80,\"t\":1,\"x\":\"a\tb\"}",
        R"({"p":80,"t":1,"x":tru})",
        // Figures past any battery or clock.
        R"({"p":80,"t":1e300})",
        R"({"p":80,"t":-1})",
        R"({"p":80,"t":1e400})",
        R"({"p":-9223372036854775808,"t":1})",
        R"({"p":101,"t":1})",
    };
    for (const char* line : lines)
        EXPECT_FALSE(parseHistoryLine(line)) << line;
}

// A million brackets would exhaust the stack if nesting were followed recursively. Balanced ones
// are skipped, but an unclosed run makes the line invalid.
TEST(HistoryLine, DeepNestingIsSkippedWithoutRecursion) {
    std::string line = R"({"p":80,"t":1,"x":)";
    line += std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}";
    EXPECT_TRUE(parseHistoryLine(line));
    line = R"({"p":80,"t":1,"x":)" + std::string(1'000'000, '[') + "}";
    EXPECT_FALSE(parseHistoryLine(line));
}

TEST(HistoryLine, TheServiceLayoutReadsTheSameWithoutTheJsonReader) {
    const char* canonical[] = {
        R"({"ct":315,"g":true,"hot":true,"p":80,"s":"hold","t":1773497100,"wt":-52})",
        R"({"g":false,"p":0,"s":"allow","t":0})",
        R"({"ct":-1000,"g":true,"p":100,"s":"discharge","t":100000000000,"wt":0})",
        R"({"ct":2001,"g":false,"p":55,"s":"paused","t":1773497100})", // too hot: no temperature
        R"({"g":false,"p":1,"s":"hold","t":12345678})",                // eight digits exactly
    };
    // Each canonical line, including the extremes t = 0, a twelve-digit t and a dropped ct of
    // 2001, must give the same sample from both readers.
    for (const char* line : canonical) {
        const auto fast = parseCanonicalHistoryLine(line);
        ASSERT_TRUE(fast) << line;
        EXPECT_EQ(fast, parseJsonHistoryLine(line)) << line;
    }
    // Valid lines in any other layout go to the JSON reader; damaged ones to neither.
    const char* other[] = {
        R"({"g":true,"ct":315,"p":80,"s":"hold","t":1})",       // keys out of order
        R"({"ct":315, "g":true,"p":80,"s":"hold","t":1})",      // a space
        R"({"g":true,"p":80.0,"s":"hold","t":1})",              // a fraction
        R"({"g":true,"p":80,"s":"h\u006fld","t":1})",           // an escape
        R"({"ct":-0,"g":true,"p":80,"s":"hold","t":1})",        // minus zero
        R"({"g":true,"p":80,"s":"hold","t":1234567890123456})", // 16 digits
        "{\"g\":true,\"p\":80,\"s\":\"hold\",\"t\":1}\r",
    };
    // The fast reader must refuse these, and the combined reader must then agree with the JSON
    // reader, whether or not that reader accepts the line.
    for (const char* line : other) {
        EXPECT_FALSE(parseCanonicalHistoryLine(line)) << line;
        EXPECT_EQ(parseHistoryLine(line), parseJsonHistoryLine(line)) << line;
    }
    const char* damaged[] = {
        R"({"g":true,"p":080,"s":"hold","t":1})", R"({"g":true,"p":80,"s":"hold","t":01234567})",
        R"({"g":true,"p":101,"s":"hold","t":1})", R"({"g":true,"p":80,"s":"hold","t":-1})",
        R"({"g":true,"p":80,"s":"hold","t":1}x)", R"({"g":true,"p":80,"s":"hold","t":1)",
        R"({"g":true,"p":80,"s":"hold)",
    };
    // Leading zeros, p of 101, negative t, trailing text and cut-off lines must fail on both
    // paths.
    for (const char* line : damaged)
        EXPECT_FALSE(parseHistoryLine(line)) << line;
}
