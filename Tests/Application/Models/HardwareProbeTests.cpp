// The hardware probe running the bundle's charge service, and stand-ins for
// a service that hangs, babbles or is missing.
#include "MacSimFixture.hpp"
#include "Models/AppBundle.hpp"
#include "Models/HardwareProbe.hpp"
#include "QtLoop.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace app::probe;
using tovrin::test::MacSim;
namespace fs = std::filesystem;

namespace {

// Three parent levels up from the daemon at Contents/MacOS is the built bundle.
const fs::path builtBundle = fs::path(TOVRIN_DAEMON_PATH).parent_path().parent_path().parent_path();

// A bundle whose tovrin-daemon is the given shell script.
void fakeBundle(const std::string& script) {
    // Rewrites the script on every call and gives the owner execute rights so the probe can start
    // it. It then points the bundle path at this bundle.
    const auto bundle = tovrin::test::systemRoot() / "Fake.app";
    fs::create_directories(bundle / "Contents/MacOS");
    const auto daemon = bundle / "Contents/MacOS/tovrin-daemon";
    std::ofstream(daemon, std::ios::trunc) << "#!/bin/sh\n" << script << "\n";
    fs::permissions(daemon, fs::perms::owner_all);
    app::bundle::setPathForTesting(bundle.string());
}

} // namespace

TEST(HardwareProbe, TheRealServiceSaysWhatThisMacSupports) {
    MacSim mac("single-key", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    QtLoop loop;
    app::bundle::setPathForTesting(builtBundle.string());
    // run() hands back a future, polled through the event loop for up to 30 s.
    auto future = app::HardwareProbe::run();
    ASSERT_TRUE(QtLoop::waitUntil([&] { return future.isFinished(); }, std::chrono::seconds(30)));
    EXPECT_EQ(future.result(), Result(Supported{"CHTE", "CHIE", true}));
    EXPECT_TRUE(app::HardwareProbe::daemonSizeText().endsWith(" KB") ||
                app::HardwareProbe::daemonSizeText().endsWith(" MB"))
        << app::HardwareProbe::daemonSizeText().toStdString();
}

TEST(HardwareProbe, ALockedMacIsRefusedWithItsReason) {
    MacSim mac("locked", 60);
    ASSERT_TRUE(mac.running()) << mac.error();
    app::bundle::setPathForTesting(builtBundle.string());
    EXPECT_EQ(app::HardwareProbe::probe(), Result{Unsupported::systemLocked});
}

TEST(HardwareProbe, AnswersThatAreNoAnswersAndChildrenThatHang) {
    tovrin::test::systemRoot();
    struct Case {
        const char* script;
        Result expected;
    };
    // Each case runs with a 1 s limit. JSON on stdout is accepted even with exit status 1. No
    // output, ten megabytes of spaces, a hang, JSON followed by a hang, or JSON only on stderr all
    // fail as senseless.
    const Case cases[] = {
        {"exit 3", Failed{senseless()}},
        {"echo '{\"supported\": true, \"mode\": \"CH0B\"}'; exit 1", Supported{"CH0B", std::nullopt, false}},
        {"head -c 10485760 /dev/zero | tr '\\0' ' '", Failed{senseless()}},
        {"exec sleep 600", Failed{senseless()}},
        {"echo '{\"supported\": true}'; exec sleep 600", Failed{senseless()}},
        {"echo '{\"supported\": true}' >&2", Failed{senseless()}},
    };
    for (const auto& c : cases) {
        fakeBundle(c.script);
        EXPECT_EQ(app::HardwareProbe::probe(std::chrono::seconds(1)), c.expected) << c.script;
    }
}

TEST(HardwareProbe, AMissingServiceStartsNothing) {
    // The bundle has Contents/MacOS but no daemon. The probe fails as a missing part, and the size
    // text is an em dash.
    const auto bundle = tovrin::test::systemRoot() / "Empty.app";
    fs::create_directories(bundle / "Contents/MacOS");
    app::bundle::setPathForTesting(bundle.string());
    EXPECT_EQ(app::HardwareProbe::probe(), Result{Failed{missingPart()}});
    EXPECT_EQ(app::HardwareProbe::daemonSizeText(), QString::fromUtf8("\u2014"));
}
