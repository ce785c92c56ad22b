/*
 * Tests the diagnostics text helpers. logTail takes raw log bytes and a flag saying the read began
 * mid-file, and returns the last lines or "(empty)". versionLine and report turn a ReportFacts
 * record into a fixed sequence of labelled lines followed by the config, status and log sections.
 */
#include "Logic/Service/DiagnosticReport.hpp"

#include <QStringList>
#include <gtest/gtest.h>

using namespace app::diagnostics;

// Only the last 50 of 200 lines are kept. With cut set, the first partial line is dropped, so "cut
// only" leaves nothing. Input that is only newlines or empty gives "(empty)", and bytes that are
// not UTF-8 become U+FFFD.
TEST(DiagnosticReport, TheLogTail) {
    std::string many;
    for (int i = 1; i <= 200; ++i)
        many += "line " + std::to_string(i) + "\n";
    QStringList last50;
    for (int i = 151; i <= 200; ++i)
        last50 << "line " + QString::number(i);
    struct Case {
        std::string bytes;
        bool cut;
        QString expected;
    };
    const Case cases[] = {
        {many, false, last50.join('\n')},
        {"a\nb\nc\n", false, "a\nb\nc"},
        {"a\nb\nc", true, "b\nc"},
        {"\n\n\n", false, "(empty)"},
        {"cut only", true, "(empty)"},
        {"", false, "(empty)"},
        {"ok \xff here\n", false, QString::fromUtf8("ok \xef\xbf\xbd here")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logTail(c.bytes, c.cut), c.expected) << c.bytes.substr(0, 20);
}

// Fields never set print as fallbacks such as "unknown", "not checked yet" and a status of
// "(unreadable)". The config text is trimmed of surrounding whitespace.
TEST(DiagnosticReport, TheLinesInOrder) {
    ReportFacts f;
    f.versionLine = versionLine("0.9.9", "7", false);
    f.macOSVersion = "15.3.0";
    f.macModel = "Mac15,3";
    f.daemonInstalled = false;
    f.serviceNeedsApproval = true;
    f.state = "stale";
    f.dischargeFailed = true;
    f.historyDays = 3;
    f.historySize = "1.2 MB";
    f.config = "  {\"limit\":80}\n";
    f.logTail = "(no log file)";
    const QString expected =
        QString::fromUtf8("Tovrin 0.9.9 (7) \u00b7 ad-hoc signature, local build\n"
                          "macOS 15.3.0 \u00b7 Mac15,3\n"
                          "Service installed: no (awaiting approval)\n"
                          "Charge mechanism: unknown\n"
                          "Limit verified: not checked yet\n"
                          "Published state: stale\n"
                          "MagSafe light: supported\n"
                          "Forced discharge: supported, but the cut does not hold \u2014 holding instead\n"
                          "History: 3 day(s), 1.2 MB\n"
                          "\n"
                          "config.json\n"
                          "{\"limit\":80}\n"
                          "\n"
                          "status.json\n"
                          "(unreadable)\n"
                          "\n"
                          "daemon.log (last 50 lines)\n"
                          "(no log file)");
    EXPECT_EQ(report(f), expected);

    // Later checks index the split lines, so their positions are part of the contract: 2 is the
    // service, 3 the mechanism, 4 verification and 7 discharge. With true as the third argument,
    // versionLine drops the signature note.
    f.daemonInstalled = true;
    f.serviceNeedsApproval = false;
    f.chargeMode = "CHTE";
    f.gateVerified = false;
    f.dischargeSupported = false;
    const auto lines = report(f).split('\n');
    EXPECT_EQ(lines[2], "Service installed: yes");
    EXPECT_EQ(lines[3], "Charge mechanism: CHTE");
    EXPECT_EQ(lines[4], "Limit verified: NO, charging continues");
    EXPECT_EQ(lines[7], "Forced discharge: not supported");
    EXPECT_EQ(versionLine("1.0", "2", true), "Tovrin 1.0 (2)");

    f.config = "{\"limit\":\xff}";
    f.status = "\n\t{}\n";
    const auto files = report(f).split('\n');
    EXPECT_EQ(files[11], "(unreadable)") << "not UTF-8";
    EXPECT_EQ(files[14], "{}");
}
