/*
 * Tests how Fmt chooses the interface language and formats numbers, percentages, byte counts and
 * capitals, and how Spelled::count writes small counts.
 */
#include "Logic/Format/Catalog.hpp"
#include "Logic/Format/Fmt.hpp"
#include "Logic/Format/Spelled.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace Fmt = app::Fmt;

// The first preferred language with a catalog wins. The match uses the subtag before "-" or "_",
// ignoring case. English needs no catalog, so "en-GB" ends the search before "ja". No match gives
// "en".
TEST(Fmt, InterfaceLanguageIsTheFirstPreferredLanguageWithACatalog) {
    struct Case {
        QStringList preferred;
        QStringList catalogs;
        const char* language;
    };
    const Case cases[] = {
        {{}, {"ja"}, "en"},
        {{"fr-FR", "de"}, {"ja"}, "en"},
        {{"ja-JP", "en-US"}, {"ja"}, "ja"},
        {{"fr", "ja_JP"}, {"ja"}, "ja"},
        {{"en-GB", "ja"}, {"ja"}, "en"},
        {{"JA"}, {"ja"}, "ja"},
        // No Japanese catalog ships: English whole, not English words with Japanese numbers.
        {{"ja-JP", "fr"}, {}, "en"},
        {{"ja", "fr-CA"}, {"fr"}, "fr"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fmt::interfaceLanguage(c.preferred, c.catalogs), c.language)
            << c.preferred.join(',').toStdString();
}

// Only .qm files with the app's prefix and a non-empty code count, and the codes come back sorted.
// A missing directory or an empty path gives an empty list.
TEST(Fmt, TheCatalogsThatShipAreTheFilesInTheDirectory) {
    const auto dir = std::filesystem::temp_directory_path() / ("catalogs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* file : {"tovrin_ja.qm", "tovrin_fr.qm", "tovrin_.qm", "other_de.qm", "tovrin_it.ts"})
        std::ofstream(dir / file) << "x";
    EXPECT_EQ(Fmt::shippedCatalogs(QString::fromStdString(dir.string())), (QStringList{"fr", "ja"}));
    EXPECT_TRUE(Fmt::shippedCatalogs(QString::fromStdString((dir / "missing").string())).isEmpty());
    EXPECT_TRUE(Fmt::shippedCatalogs({}).isEmpty());
    std::filesystem::remove_all(dir);
}

// EnglishInterface.cpp calls useLanguage("en") during static initialisation, before any test runs.
// That fixes the language, so the later call for "ja" returns false and changes nothing.
TEST(Fmt, TheLanguageIsFixedOnFirstUse) {
    EXPECT_EQ(Fmt::language(), "en");
    EXPECT_FALSE(Fmt::japanese());
    EXPECT_FALSE(Fmt::useLanguage("ja"));
    EXPECT_EQ(Fmt::language(), "en");
    EXPECT_EQ(Fmt::fullStop(), ".");
    EXPECT_EQ(Fmt::joinSentences({"One.", "Two."}), "One. Two.");
}

// Halves round away from zero, negatives included: 36.25 gives 36.3 and -0.25 gives -0.3.
// Thousands get a comma separator.
TEST(Fmt, OneDecimalRoundsHalvesAwayFromZero) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {40, "40.0"},    {36.25, "36.3"}, {36.35, "36.4"}, {0.05, "0.1"},        {-0.25, "-0.3"},
        {33.46, "33.5"}, {31.44, "31.4"}, {0, "0.0"},      {1234.56, "1,234.6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fmt::oneDecimal(c.value), c.text) << c.value;
}

// Units are decimal with a boundary at 1000. Under 1000 the exact count is shown, with "1 byte"
// singular and zero written "Zero KB". KB and MB round to at most one decimal (14,400 gives 14 KB)
// and GB shows two (3.46).
TEST(Fmt, PercentAndByteCounts) {
    EXPECT_EQ(Fmt::percent(80), "80%");
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "Zero KB"},        {1, "1 byte"},       {532, "532 bytes"},
        {999, "999 bytes"},    {1000, "1 KB"},      {14'400, "14 KB"},
        {1'234'567, "1.2 MB"}, {1'000'000, "1 MB"}, {3'456'789'012, "3.46 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fmt::byteCount(c.bytes), c.text) << c.bytes;
}

// The first character is uppercased even when it is not ASCII ("été").
TEST(Fmt, UpperFirstTouchesOnlyTheFirstCharacter) {
    EXPECT_EQ(Fmt::upperFirst("monday 3 March"), "Monday 3 March");
    EXPECT_EQ(Fmt::upperFirst(""), "");
    EXPECT_EQ(Fmt::upperFirst("été"), "Été");
}

// Counts 0 to 12 become words, capitalised on request. From 13 up, and for negatives, digits are
// used and capitalisation has no effect.
TEST(Spelled, SmallCountsAreWordsOthersDigits) {
    struct Case {
        std::int64_t n;
        bool capitalized;
        const char* text;
    };
    const Case cases[] = {
        {0, false, "zero"}, {3, false, "three"}, {12, false, "twelve"}, {13, false, "13"},
        {3, true, "Three"}, {-1, false, "-1"},   {-1, true, "-1"},      {100, true, "100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::Spelled::count(c.n, c.capitalized), c.text) << c.n;
}
