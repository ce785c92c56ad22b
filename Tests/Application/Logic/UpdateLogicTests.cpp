/*
 * Checks the update logic: version ordering, reading an appcast feed, the facts each updater
 * callback leaves, the daily background check, the prompt and the status words. feed and item
 * build a minimal RSS document, so each appcast case varies just one thing. readAppcast reports
 * whether the document read as a feed at all and offers the newest item above the running version
 * whose link is a web address.
 */
#include "Logic/Format/Fmt.hpp"
#include "Logic/Service/Version.hpp"
#include "Logic/Update/Appcast.hpp"
#include "Logic/Update/UpdateFacts.hpp"
#include "Logic/Update/UpdatePrompt.hpp"
#include "Logic/Update/UpdateWords.hpp"

#include <gtest/gtest.h>

using namespace app;

// A part is taken as a whole signed integer or else 0, so "1.2b" and "1.2-beta" both read as 1.0,
// "+2" equals 2 and -2 beats -10. Empty parts are dropped, so "2..3" equals "2.3" and ".1" is 1,
// above 0.1. Twenty-digit parts still tie exactly, leaving the trailing .1 to decide.
TEST(Version, ComparesDottedNumbers) {
    struct Case {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"1.2", "1.2.0", 0},     {"0.9.9", "1.0", -1}, {"1.0.1", "1.0", 1},
        {"1.10", "1.9", 1},      {"2", "1.99", 1},     {"1.2b", "1.0", 0},
        {"1.2b", "1.1", -1},     {"2..3", "2.3", 0},   {"", "0.0", 0},
        {"", "0.1", -1},         {"1.-1", "1.0", -1},  {"+2", "2", 0},
        {"-2", "-10", 1},        {"1.007", "1.7", 0},  {"99999999999999999999.1", "99999999999999999999", 1},
        {"1.2-beta", "1.2", -1}, {".1", "0.1", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(version::compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(version::compare(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

namespace {

// A channel with a title around the given items; an empty string makes a readable feed with no
// items.
std::string feed(const std::string& items) {
    return R"(<?xml version="1.0" encoding="utf-8"?><rss version="2.0"><channel><title>Tovrin</title>)" +
           items + "</channel></rss>";
}

// The link defaults to a web address, so only cases about links pass another.
std::string item(const std::string& version, const std::string& more = "",
                 const std::string& link = "https://example.org/tovrin") {
    return "<item><title>Tovrin</title><version>" + version + "</version>" + more + "<link>" + link +
           "</link></item>";
}

} // namespace

// The running version is "1.0" throughout. Items are ranked by version in any order; one whose
// link is not a web address is passed over for the next newest, and one with no version is
// ignored. Text that is not XML, empty, a different root, a cut-off feed or an rss element without
// a channel reads as unreadable.
TEST(Appcast, TakesTheNewestReleaseAboveTheRunningOne) {
    struct Case {
        std::string xml;
        bool readable;
        std::optional<std::string> version; // of the release offered
        const char* what;
    } cases[] = {
        {feed(item("1.4.0", "<displayVersion>1.4</displayVersion>")), true, "1.4.0", "one newer release"},
        {feed(item("1.2") + item("1.4") + item("1.3")), true, "1.4", "the newest, in any order"},
        {feed(item("1.0") + item("0.9.9")), true, std::nullopt, "nothing newer"},
        {feed(""), true, std::nullopt, "an empty channel"},
        {feed(item("1.5", "", "javascript:alert(1)") + item("1.4")), true, "1.4", "only web links"},
        {feed(item("1.5", "", "file:///etc/passwd")), true, std::nullopt, "no file links"},
        {feed("<item><link>https://example.org</link></item>"), true, std::nullopt, "no version"},
        {feed(item("1.4", "<extra><nested/></extra>")), true, "1.4", "unknown elements skipped"},
        {"not XML at all {", false, std::nullopt, "garbage"},
        {"", false, std::nullopt, "nothing"},
        {"<html><body>Gateway</body></html>", false, std::nullopt, "another document"},
        {feed(item("1.4")).substr(0, 120), false, std::nullopt, "a feed cut short"},
        {"<rss></rss>", false, std::nullopt, "no channel"},
    };
    for (const auto& c : cases) {
        const auto reading = readAppcast(QByteArray::fromStdString(c.xml), "1.0");
        EXPECT_EQ(reading.readable, c.readable) << c.what;
        // Only the offered item's version string is compared, or nullopt when nothing is offered.
        EXPECT_EQ(reading.newer ? std::optional(reading.newer->version) : std::nullopt, c.version) << c.what;
    }
}

// The display version is trimmed and falls back to the version; critical is true as an empty
// element or with text "true" and false with "false".
TEST(Appcast, ReadsTheDisplayVersionTheCriticalFlagAndTheLink) {
    struct Case {
        std::string more;
        QString display;
        bool critical;
    } cases[] = {
        {"", "1.4.0", false},
        {"<displayVersion> 1.4 </displayVersion>", "1.4", false},
        {"<critical/>", "1.4.0", true},
        {"<critical>true</critical>", "1.4.0", true},
        {"<critical>false</critical>", "1.4.0", false},
    };
    for (const auto& c : cases) {
        const auto reading = readAppcast(QByteArray::fromStdString(feed(item("1.4.0", c.more))), "1.0");
        ASSERT_TRUE(reading.newer) << c.more;
        EXPECT_EQ(reading.newer->displayVersion, c.display) << c.more;
        EXPECT_EQ(reading.newer->critical, c.critical) << c.more;
        EXPECT_EQ(reading.newer->link, QUrl("https://example.org/tovrin"));
    }
}

// foundUpdate records the display version and the critical flag and clears unreachable, but leaves
// checking set; only cycleFinished clears checking and records the time it is given.
TEST(UpdateFacts, EachCallbackChangesItsFacts) {
    const UpdateItem found{"1.4.0", "1.4", true, QUrl("https://example.org")};
    const auto day = instantFromSeconds(1'800'000'000);

    UpdateFacts facts;
    facts.checking = true;
    facts.unreachable = true;
    facts = foundUpdate(facts, found);
    EXPECT_EQ(facts.available, QString("1.4"));
    EXPECT_TRUE(facts.critical);
    EXPECT_FALSE(facts.unreachable);
    EXPECT_TRUE(facts.checking) << "only the end of the cycle ends the check";
    facts = cycleFinished(facts, day, std::nullopt);
    EXPECT_FALSE(facts.checking);
    EXPECT_EQ(facts.lastCheck, day);

    // foundNoUpdate clears the version and the critical flag, and a noUpdate error does not count
    // as unreachable.
    facts = foundNoUpdate(facts);
    facts = cycleFinished(facts, day, UpdateError::noUpdate);
    EXPECT_EQ(facts.available, std::nullopt);
    EXPECT_FALSE(facts.critical);
    EXPECT_FALSE(facts.unreachable) << "no update is no failure";

    // Both feed errors set unreachable but keep the version already found, and with no time given
    // lastCheck stays empty.
    for (const int error : {UpdateError::feedUnreachable, UpdateError::feedUnreadable}) {
        auto failed = cycleFinished(foundUpdate({}, found), std::nullopt, error);
        EXPECT_TRUE(failed.unreachable) << error;
        EXPECT_EQ(failed.available, QString("1.4")) << "a failed check forgets nothing it knew";
        EXPECT_EQ(failed.lastCheck, std::nullopt);
    }
    UpdateFacts failed;
    failed.unreachable = true;
    EXPECT_TRUE(cycleFinished(failed, day, std::nullopt).unreachable)
        << "without an error the flag keeps its value";
}

// A check is due when there was none, when 86400 seconds or more have passed, or when the last
// check lies in the future.
TEST(UpdateFacts, BackgroundChecksAskAtMostOnceADay) {
    const auto now = instantFromSeconds(1'800'000'000);
    const auto ago = [&](double seconds) {
        return std::optional(now - std::chrono::duration<double>(seconds));
    };
    struct Case {
        std::optional<Instant> last;
        bool due;
    } cases[] = {
        {std::nullopt, true}, {ago(0), false},     {ago(3600), false},
        {ago(86'399), false}, {ago(86'400), true}, {ago(-60), true}, // a clock set back
    };
    for (const auto& c : cases)
        EXPECT_EQ(backgroundCheckDue(c.last, now), c.due) << (c.last ? secondsBetween(*c.last, now) : -1);
}

// The title uses the display version, the body the running one, and the note is empty unless the
// update is critical.
TEST(UpdatePrompt, SaysWhatWasFoundAndWarnsOnlyWhenCritical) {
    const auto plain = updatePrompt({"1.4.0", "1.4", false, QUrl("https://example.org")}, "0.9.9");
    EXPECT_EQ(plain.title, "Tovrin 1.4 is available");
    EXPECT_TRUE(plain.body.contains("0.9.9"));
    EXPECT_TRUE(plain.note.isEmpty());
    const auto critical = updatePrompt({"1.4.0", "1.4", true, QUrl("https://example.org")}, "0.9.9");
    EXPECT_FALSE(critical.note.isEmpty());
}

// The facts are tried in order: checking switched off, then critical, then an available version,
// then unreachable, then a last check date, and otherwise not checked yet. shortWords differs only
// for an available version and for up to date.
TEST(UpdateWords, TheFirstFactThatHoldsNamesTheState) {
    const auto day = instantFromSeconds(1'800'000'000);
    const auto facts = [](bool automatic, bool critical, std::optional<QString> available, bool unreachable,
                          std::optional<Instant> last) {
        UpdateFacts f;
        f.automatic = automatic;
        f.critical = critical;
        f.available = available;
        f.unreachable = unreachable;
        f.lastCheck = last;
        return f;
    };
    const QString checked = "Up to date, checked " + Fmt::mediumDate(day);
    struct Case {
        UpdateFacts facts;
        QString status;
        QString shortWords;
    } cases[] = {
        {facts(false, true, "1.4", true, day), "Checking is off", "Checking is off"},
        {facts(true, true, "1.4", true, day), "This version should be replaced",
         "This version should be replaced"},
        {facts(true, false, "1.4", true, day), "Version 1.4 is available", "1.4 available"},
        {facts(true, false, std::nullopt, true, day), "Couldn’t check", "Couldn’t check"},
        {facts(true, false, std::nullopt, false, day), checked, "Up to date"},
        {facts(true, false, std::nullopt, false, std::nullopt), "Not checked yet", "Not checked yet"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateWords::status(c.facts), c.status);
        EXPECT_EQ(UpdateWords::shortWords(c.facts), c.shortWords);
    }
    // mediumDate must show a date with no time, so it holds no colon.
    EXPECT_FALSE(Fmt::mediumDate(day).contains(':')) << "a date without its time";
}
