#include "Logic/Format/Fmt.hpp"
#include "Logic/Format/Spelled.hpp"

#include <gtest/gtest.h>

namespace Fmt = app::Fmt;

TEST(JapaneseInterface, SentencesEndWithTheIdeographicFullStopAndJoinWithoutSpaces) {
    EXPECT_TRUE(Fmt::japanese());
    EXPECT_EQ(Fmt::fullStop(), QString(QChar(0x3002)));
    EXPECT_EQ(Fmt::joinSentences({"A。", "B。"}), "A。B。");
    EXPECT_EQ(Fmt::oneDecimal(40), "40.0");
}

TEST(JapaneseInterface, NumberWordsFollowTheInterfaceLanguage) {
    EXPECT_EQ(app::Spelled::count(3), "三");
    EXPECT_EQ(app::Spelled::count(13), "13");
}
