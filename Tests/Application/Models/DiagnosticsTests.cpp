// The diagnostic report's facts from the simulated Mac and the service's files.
#include "Integration/ChargeService.hpp"
#include "Models/AppBundle.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/Diagnostics.hpp"
#include "QtLoop.hpp"
#include "Shared/Build/Version.hpp"

#include <gtest/gtest.h>

using tovrin::test::MacSim;
namespace fs = std::filesystem;

namespace {

// Creates the log's directory, then truncates and writes in binary mode, so the file holds exactly
// these bytes.
void writeLog(const std::string& bytes) {
    fs::create_directories(ChargeService::logPath().parent_path());
    std::ofstream(ChargeService::logPath(), std::ios::trunc | std::ios::binary) << bytes;
}

} // namespace

TEST(Diagnostics, TheLogTailReadsOnlyTheEndAndDropsACutLine) {
    tovrin::test::systemRoot();
    // Before any log exists, the tail is a fixed placeholder.
    EXPECT_EQ(app::Diagnostics::daemonLogTail(), "(no log file)");

    // 32768 bytes: read whole, its first line kept.
    const std::string first = "first line\n";
    // Built to exactly 32768 bytes: the x's fill to 32766, the newline makes 32767, and resize
    // adds one more newline. A file of this size is read whole.
    std::string exact = first;
    while (exact.size() < 32768 - 2)
        exact += "x";
    exact += "\n";
    exact.resize(32768, '\n');
    writeLog(exact);
    EXPECT_TRUE(app::Diagnostics::daemonLogTail().startsWith("first line\n"));
    // One byte more: the read starts inside the first line, which is dropped.
    writeLog("0" + exact);
    EXPECT_TRUE(app::Diagnostics::daemonLogTail().startsWith("xxx"));

    // A 5 MB log gives only its last 50 lines.
    std::string big;
    for (int i = 0; big.size() < 5'000'000; ++i)
        big += "2026-12-15T00:00:00Z  line " + std::to_string(i) + "\n";
    // Only the last 50 lines of a file far larger than the read come back, and the last of them is
    // the file's final line.
    writeLog(big);
    const auto tail = app::Diagnostics::daemonLogTail().split('\n');
    EXPECT_EQ(tail.size(), 50);
    EXPECT_TRUE(big.ends_with(tail.last().toStdString() + "\n"));
}

TEST(Diagnostics, TheReportNamesThisMacAndAnUnsignedBuild) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    // Three parent levels up from the daemon at Contents/MacOS is the bundle directory.
    app::bundle::setPathForTesting(
        fs::path(TOVRIN_DAEMON_PATH).parent_path().parent_path().parent_path().string());
    ChargeService::writeConfig({{"limit", 75}});
    const auto profile = mac.status();
    EXPECT_EQ(app::Diagnostics::macModel(), profile["model"]);
    EXPECT_EQ(app::Diagnostics::macName(), profile["productName"]);

    app::ChargeSettings settings;
    const auto lines = app::Diagnostics::report(settings).split('\n');
    ASSERT_EQ(lines.size(), 18);
    // This test program carries no signature.
    EXPECT_EQ(lines[0], QString::fromUtf8("Tovrin %1 (1) \u00b7 ad-hoc signature, local build")
                            .arg(QString::fromUtf8(Build::version.data(), qsizetype(Build::version.size()))));
    EXPECT_EQ(lines[1], QString::fromUtf8("macOS 15.0.0 \u00b7 ") + QString::fromStdString(profile["model"]));
    EXPECT_EQ(lines[2], "Service installed: no");
    EXPECT_EQ(lines[5], "Published state: unknown");
    EXPECT_EQ(lines[8], "History: 0 day(s), Zero KB");
    EXPECT_EQ(lines[11], R"({"limit":75})");
    EXPECT_EQ(lines[14], "(unreadable)");
    EXPECT_EQ(lines[17], "(no log file)");
}
