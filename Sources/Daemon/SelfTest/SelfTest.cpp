#include "SelfTest.hpp"

#include "Daemon/Startup/ToolOutput.hpp"
#include "Platform/Directories.hpp"
#include "Platform/SysRoot.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The Mac's temporary directory. Every file of the self-test lives in one
// directory made there by mkdtemp (mode 0700, a name nobody could plant
// beforehand) and removed with all it holds.
constexpr std::string_view temporaryDirectory = "/tmp";

std::string makePrivateDirectory() {
    const std::string parent(platform::systemPath(temporaryDirectory));
    if (::mkdir(parent.c_str(), 01777) == 0)
        ::chmod(parent.c_str(), 01777); // a private system root may lack it
    std::string pattern = parent + "/tovrin-selftest-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

} // namespace

SelfTestReport selfTest(BandRule bounds) {
    SelfTestReport report;
    checkRules(report, bounds);
    const std::string dir = makePrivateDirectory();
    if (dir.empty()) {
        report.expect(false, "dossier temporaire impossible à créer");
        return report;
    }
    checkFiles(report, dir);
    platform::removeTree(dir);
    return report;
}

int runSelfTest() {
    const SelfTestReport report = selfTest();
    writeOut(report.summary());
    return report.exitStatus();
}
