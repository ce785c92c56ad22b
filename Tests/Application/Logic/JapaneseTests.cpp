/*
 * Checks that, with Japanese as the interface language, assembled texts end sentences with the
 * ideographic full stop, join them with no space, and spell small counts in Japanese. The later
 * tests install the translation catalog on a QCoreApplication before reading the narratives, the
 * summary line, page headlines and the calibration paragraph.
 */
#include "LocalZone.hpp"
#include "Logic/Format/Fmt.hpp"
#include "Logic/Format/Spelled.hpp"

#include <gtest/gtest.h>

namespace Fmt = app::Fmt;

// Decimal numbers keep '.' as their separator, so 40 is written "40.0" even in Japanese.
TEST(JapaneseInterface, SentencesEndWithTheIdeographicFullStopAndJoinWithoutSpaces) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    EXPECT_TRUE(Fmt::japanese());
    EXPECT_EQ(Fmt::fullStop(), QString(QChar(0x3002)));
    EXPECT_EQ(Fmt::joinSentences({"A。", "B。"}), "A。B。");
    EXPECT_EQ(Fmt::oneDecimal(40), "40.0");
}

// A small count is spelled as a word, while 13 stays in digits.
TEST(JapaneseInterface, NumberWordsFollowTheInterfaceLanguage) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    EXPECT_EQ(app::Spelled::count(3), "三");
    EXPECT_EQ(app::Spelled::count(13), "13");
}

#include "Logic/Analysis/DayReport.hpp"
#include "Logic/Calibration/CalibrationWords.hpp"
#include "Logic/Format/Catalog.hpp"
#include "Logic/Journal/JournalPages.hpp"
#include "Logic/Journal/JournalWords.hpp"
#include "Samples.hpp"

#include <QCoreApplication>
#include <nlohmann/json.hpp>

namespace {

// The application object the catalog is installed on, for one test.
class Catalog {
  public:
    // The catalog is installed on an application object, so app_ must be built first. It is built
    // in the initializer list from argc_ and argv_, which are declared earlier and so are already
    // set. QCoreApplication keeps referring to its arguments, and because members are destroyed in
    // reverse order, app_ goes before them.
    Catalog() : app_(argc_, argv_) { loaded_ = Fmt::installCatalog(TOVRIN_CATALOG_DIR); }
    bool loaded() const { return loaded_; }

  private:
    int argc_ = 1;
    // argv must be a writable, null-terminated array, so the program name lives in a member
    // buffer.
    char name_[8] = "tests";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication app_;
    bool loaded_ = false;
};

const app::Instant now = app::instantFromSeconds(1773497100);

} // namespace

// The title and each sentence end in the ideographic stop and are joined with no space; 33.46 is
// shown as 33.5. "at 100%" appears in English inside the Japanese sentence, as the catalog gives
// it. A report with no readings gives the waiting sentence.
TEST(JapaneseInterface, TheNarrativeEndsAndJoinsSentencesTheJapaneseWay) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    Catalog catalog;
    ASSERT_TRUE(catalog.loaded());
    using app::test::at;
    const QString title = app::dayTitle(now);
    EXPECT_TRUE(title.contains(QString::fromUtf8("土曜日"))) << title.toStdString();

    auto quiet = app::HistoryAnalysis::report({at(0, 50), at(5, 50)}, now, 40);
    EXPECT_EQ(app::DayWords::narrative(quiet, now, 0), title + "。100%には一度も達せず。");

    auto warm = app::HistoryAnalysis::report({at(0, 100, app::ChargeWord::hold, true, 33.46),
                                              at(95, 80, app::ChargeWord::hold, true), at(100, 80)},
                                             now, 40);
    EXPECT_EQ(app::DayWords::narrative(warm, now, 0),
              title + "。10分 at 100%、最高33.5 °C。Tovrinは上限を15分保ちました。");
    EXPECT_EQ(app::DayWords::narrative(app::HistoryAnalysis::report({}, now, 40), now, 0),
              title + "。測定を待っています。");
}

// The first sentence stays in English and ends in '.', and the Japanese sentence follows it
// directly, with no space between.
TEST(JapaneseInterface, TheSummaryLineJoinsItsSentencesWithoutASpace) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    Catalog catalog;
    ASSERT_TRUE(catalog.loaded());
    using app::test::at;
    const auto held =
        app::HistoryAnalysis::report({at(0, 80, app::ChargeWord::hold, true), at(6, 80)}, now, 40);
    EXPECT_EQ(app::HistoryAnalysis::summaryLine(held),
              "Good day: 0h spent at 100%.Tovrinは充電を上限で6分保ちました。");
}

// The calibration detail must start with the verdict and the gap sentence joined directly, and no
// space may follow the gap sentence anywhere in it.
TEST(JapaneseInterface, PageHeadlinesAndTheCalibrationParagraphEndTheJapaneseWay) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    Catalog catalog;
    ASSERT_TRUE(catalog.loaded());
    EXPECT_EQ(app::JournalPages::headline("A"), "A。");
    const app::CalibrationStatus cal(nlohmann::json{{"runs",
                                                     {{{"at", 1773475200},
                                                       {"beforeRaw", 4900},
                                                       {"afterRaw", 4800},
                                                       {"afterNominal", 4700},
                                                       {"design", 5000}}}}});
    ASSERT_TRUE(cal.verdict() && cal.macOSGap());
    const QString detail = app::CalibrationWords::detail(cal, 312);
    EXPECT_TRUE(detail.startsWith(*cal.verdict() + *cal.macOSGap())) << detail.toStdString();
    EXPECT_FALSE(detail.contains(*cal.macOSGap() + " ")) << detail.toStdString();
}
