/*
 * Checks the calibration page's words and layout decisions. CalibrationWords supplies the
 * headlines, detail paragraphs and progress lines; CalibrationPage supplies the step marks,
 * announcements, start row, soak bar, and measurement and history rows. Every input is a
 * CalibrationStatus built from JSON, and each test holds the Paris zone so that day() and other
 * formatted dates match the literals.
 */
#include "LocalZone.hpp"
#include "Logic/Calibration/CalibrationPage.hpp"
#include "Logic/Calibration/CalibrationWords.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

using app::CalibrationStatus;
using Phase = CalibrationStatus::Phase;
using Mark = app::CalibrationPage::StepMark;
using Row = app::CalibrationPage::Row;
using nlohmann::json;
namespace page = app::CalibrationPage;
namespace words = app::CalibrationWords;

namespace {

constexpr double march14 = 1773475200; // 2026-03-14 09:00 in Paris, where these tests run

CalibrationStatus status(json cal) {
    return CalibrationStatus(cal);
}

// Expected sentences embed this result instead of a fixed date, and one test pins it to Mar 14,
// 2026.
QString day() {
    return words::day(app::instantFromSeconds(march14));
}

} // namespace

TEST(CalibrationWords, TheHeadlineFollowsTheLastRun) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    EXPECT_EQ(words::headline(status({{"runs", json::array()}})),
              "Nobody has checked what this battery holds.");
    // Only the last run counts here: the first run, which has just an 'at', is ignored, and 4800 /
    // 5000 gives 96%. A last run without a design capacity falls back to the date alone.
    const auto measured =
        status({{"runs", {{{"at", 1}}, {{"at", march14}, {"afterRaw", 4800}, {"design", 5000}}}}});
    EXPECT_EQ(words::headline(measured), "96% health, measured on " + day() + ".");
    EXPECT_EQ(words::headline(status({{"runs", {{{"at", march14}, {"afterRaw", 4800}}}}})),
              "Last calibrated " + day() + ".");
    EXPECT_EQ(day(), "Mar 14, 2026");
}

TEST(CalibrationWords, TheDetailParagraph) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    const auto none = status({{"runs", json::array()}});
    // With no runs, the paragraph opens differently depending on whether a cycle count is passed.
    EXPECT_TRUE(words::detail(none, std::nullopt).startsWith("So far, the health figure"));
    EXPECT_TRUE(words::detail(none, 312).startsWith("312 cycles in, and the health figure"));

    const QString advice =
        "Worth doing again every two or three months, or whenever the percentage starts jumping around.";
    // Nothing to say about the gauge: the advice alone, with no leading space.
    EXPECT_EQ(words::detail(status({{"runs", {{{"at", march14}}}}}), 312), advice);
    // With before, after, nominal and design figures all present, both verdict and macOSGap exist.
    // The paragraph then joins them and the advice, one space apart.
    const auto full = status({{"runs",
                               {{{"at", march14},
                                 {"beforeRaw", 4900},
                                 {"afterRaw", 4800},
                                 {"afterNominal", 4700},
                                 {"design", 5000}}}}});
    ASSERT_TRUE(full.verdict() && full.macOSGap());
    EXPECT_EQ(words::detail(full, 312), *full.verdict() + " " + *full.macOSGap() + " " + advice);
}

TEST(CalibrationWords, TheProgressLineByPhase) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    struct Case {
        const char* phase;
        std::optional<QString> line; // at 57 % with a drain target of 10 and a limit of 80
    };
    const Case cases[] = {
        {"fill", "57% \u2192 100%"},   {"refill", "57% \u2192 100%"}, {"drain", "57% \u2192 10%"},
        {"restore", "57% \u2192 80%"}, {"soak", std::nullopt},        {"idle", std::nullopt},
    };
    // Fill and refill head to 100 %, drain heads to the status's drainTarget, and restore heads to
    // the limit passed in. Soak and idle have no line.
    for (const auto& c : cases)
        EXPECT_EQ(words::progressLine(status({{"phase", c.phase}, {"drainTarget", 10}}), 57, 80), c.line)
            << c.phase;
}

TEST(CalibrationWords, FiguresArePlainDigits) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    // Figures are written without grouping separators, and negative values keep their sign.
    EXPECT_EQ(words::capacity(5123), "5123 mAh");
    EXPECT_EQ(words::capacity(-12), "-12 mAh");
    EXPECT_EQ(words::capacity(0), "0 mAh");
    EXPECT_EQ(words::count(1234), "1234");
    EXPECT_EQ(words::health(96), "96%");
}

// Rows before the phase's step are done, its own row is current, and later rows are plain: drain
// is step 2 and restore is step 5. Idle marks no row and has an empty counter and announcement.
// The drain label takes the target passed in, here 10.
TEST(CalibrationPage, StepsBeforeTheCurrentOneAreDone) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    using enum app::CalibrationPage::StepMark;
    struct Case {
        Phase phase;
        std::array<Mark, 5> marks;
        const char* counter;
        const char* announcement;
    };
    const Case cases[] = {
        {Phase::idle, {plain, plain, plain, plain, plain}, "", ""},
        {Phase::fill, {current, plain, plain, plain, plain}, "Step 1 of 5", "Step 1 of 5: Charge to 100%"},
        {Phase::drain, {done, current, plain, plain, plain}, "Step 2 of 5", "Step 2 of 5: Run down to 10%"},
        {Phase::restore, {done, done, done, done, current}, "Step 5 of 5", "Step 5 of 5: Back to your limit"},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(page::stepMark(c.phase, i), c.marks[i]) << app::name(c.phase) << " row " << i;
        EXPECT_EQ(page::stepCounter(c.phase), c.counter);
        EXPECT_EQ(page::stepAnnouncement(c.phase, 10), c.announcement);
    }
}

TEST(CalibrationPage, ARunsEndIsSaidWithWhatItMeasuredOrWhyItStopped) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    // The run began an hour before march14, so the measured run falls after the start and counts
    // as this run's result. The earlier run, sixty days back, does not.
    const auto began = std::optional(app::instantFromSeconds(march14 - 3600));
    const json earlier = {{"at", march14 - 86400 * 60}, {"afterRaw", 4900}, {"design", 5000}};
    const json measured = {{"at", march14}, {"afterRaw", 4800}, {"design", 5000}};
    const json stalled = {{"reason", "stalled"}, {"phase", "drain"}};
    struct Case {
        json cal;
        std::optional<app::Instant> startedAt;
        QString said;
    };
    // A finish is reported only when the phase is idle and the newest run comes after startedAt.
    // Otherwise an idle status says it stopped and appends lastFailure's text if there is one.
    // Outside idle it says nothing.
    const Case cases[] = {
        {{{"phase", "idle"}, {"runs", {earlier, measured}}},
         began,
         "Calibration finished. 96% health, measured on " + day() + "."},
        // The newest run is older than this one: it stopped, by the person's hand or for a reason.
        {{{"phase", "idle"}, {"runs", {earlier}}}, began, "Calibration stopped."},
        {{{"phase", "idle"}, {"runs", json::array()}}, began, "Calibration stopped."},
        {{{"phase", "idle"}, {"runs", {earlier}}, {"lastFailure", stalled}},
         began,
         "Calibration stopped. Nothing moved for three days at step 2. The run was stopped, and the battery "
         "went back to your limit."},
        // Without the start, nothing counts as this run's measurement.
        {{{"phase", "idle"}, {"runs", {measured}}}, std::nullopt, "Calibration stopped."},
        {{{"phase", "soak"}, {"runs", {measured}}}, began, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page::endAnnouncement(status(c.cal), c.startedAt), c.said) << c.cal;
}

TEST(CalibrationPage, TheStartRowIsBlockedWithTheMacOSNoteFirst) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    struct Case {
        bool reachable, locked;
        bool blocked;
        std::optional<QString> note;
    };
    const Case cases[] = {
        {true, false, false, std::nullopt},
        {false, false, true, "The background service isn't running."},
        {true, true, true, "Not on macOS 26 yet"},
        {false, true, true, "Not on macOS 26 yet"},
    };
    for (const auto& c : cases) {
        // Either condition alone blocks the start row, but when both hold the note gives the macOS
        // lock. The third argument appears in that note.
        EXPECT_EQ(page::blocked(c.reachable, c.locked), c.blocked);
        EXPECT_EQ(page::startNote(c.reachable, c.locked, 26), c.note);
    }
}

TEST(CalibrationPage, TheSoakBarAndItsMinutes) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    struct Case {
        double banked, seconds;
        double fraction;
        const char* minutes;
    };
    const double nan = std::nan("");
    // The fraction is banked over soakSeconds, clamped to the range 0 to 1, with NaN and negatives
    // giving 0. The minute count has no upper clamp, so 7200 s shows as 120 of 60, and even 1e300
    // prints a finite number.
    const Case cases[] = {
        {900, 3600, 0.25, "15 of 60 minutes"}, {0, 3600, 0, "0 of 60 minutes"},
        {-30, 3600, 0, "0 of 60 minutes"},     {7200, 3600, 1, "120 of 60 minutes"},
        {nan, 3600, 0, "0 of 60 minutes"},     {1e300, 3600, 1, "9200000000000000000 of 60 minutes"},
    };
    for (const auto& c : cases) {
        CalibrationStatus cal;
        cal.soakBanked = c.banked;
        cal.soakSeconds = c.seconds;
        EXPECT_EQ(page::soakFraction(cal), c.fraction) << c.banked;
        EXPECT_TRUE(page::soakText(cal).startsWith(c.minutes)) << page::soakText(cal).toStdString();
    }
    CalibrationStatus none;
    // A zero soakSeconds gives a fraction of 0 rather than a division by zero.
    none.soakSeconds = 0;
    none.soakBanked = 10;
    EXPECT_EQ(page::soakFraction(none), 0);
}

TEST(CalibrationPage, MeasurementRowsShowWhatTheRunMeasured) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    // Wraps one run in a status and reads back the rows for the last run.
    const auto rowsOf = [](json run) { return page::measurementRows(status({{"runs", {run}}}).runs.back()); };
    // The after-sweep capacity and the measured health, 4800 / 5000 = 96%, are the two rows with
    // both flags set.
    EXPECT_EQ(rowsOf({{"at", march14},
                      {"beforeRaw", 5120},
                      {"afterRaw", 4800},
                      {"design", 5000},
                      {"cyclesAfter", 312}}),
              (std::vector<Row>{{"Capacity the gauge claimed", "5120 mAh", false, false},
                                {"Capacity after the sweep", "4800 mAh", true, true},
                                {"Measured health", "96%", true, true},
                                {"Capacity when new", "5000 mAh", false, true},
                                {"Cycles at the time", "312", false, true}}));
    // Without the figure before, the block opens on its divider and the health.
    EXPECT_EQ(rowsOf({{"at", march14}, {"afterRaw", 4800}, {"design", 5000}}),
              (std::vector<Row>{{"Measured health", "96%", true, true},
                                {"Capacity when new", "5000 mAh", false, true}}));
    // With a design of 0 no health row is made, yet the design row still shows 0 mAh. A run with
    // only an 'at' gives no rows at all.
    EXPECT_EQ(rowsOf({{"at", march14}, {"afterRaw", 4800}, {"design", 0}}),
              (std::vector<Row>{{"Capacity when new", "0 mAh", false, true}}));
    EXPECT_TRUE(rowsOf({{"at", march14}}).empty());
}

TEST(CalibrationPage, HistoryRowsNewestFirst) {
    const tovrin::test::LocalZone paris("Europe/Paris");
    const auto cal = status({{"runs",
                              {{{"at", 1765000000}, {"afterRaw", 4900}, {"design", 5000}},
                               {{"at", 1770000000}},
                               {{"at", march14}, {"afterRaw", 4800}, {"design", 5000}}}}});
    // Rows come newest first: march14's run at 96%, then the run without figures shown as an em
    // dash, then 4900 / 5000 = 98%.
    const auto rows = page::historyRows(cal);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (Row{day(), "96%", true, false}));
    EXPECT_EQ(rows[1].value, "\u2014");
    EXPECT_FALSE(rows[1].accent);
    EXPECT_TRUE(rows[1].divider);
    EXPECT_EQ(rows[2].value, "98%");
}
