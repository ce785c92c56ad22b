/*
 * Gathers the facts for a problem report: the app's version and signature, the Mac's version,
 * model and name, the service's state from the settings model, and the history size. Each call
 * reads them anew. diagnostics::report formats them. Missing bundle or system values fall back to
 * "?". The daemon log is read with plain POSIX calls and is bounded to its last logTailBytes
 * bytes.
 */
#include "Models/Diagnostics.hpp"

#include "Logic/Format/Fmt.hpp"
#include "Logic/History/HistoryStore.hpp"
#include "Logic/Service/DiagnosticReport.hpp"
#include "Models/AppBundle.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/SettingsPush.hpp"
#include "Models/SharedFile.hpp"
#include "Platform/CodeSignature.hpp"
#include "Platform/SysRoot.hpp"
#include "Platform/SystemInfo.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app::Diagnostics {

std::string appVersion() {
    return bundle::info("CFBundleShortVersionString").value_or("?");
}

std::string build() {
    return bundle::info("CFBundleVersion").value_or("?");
}

bool isSignedForRelease() {
    const auto identity = platform::codesign::ownIdentity();
    // A signature with no team identifier, or no signature at all, counts as not signed for
    // release.
    return identity && !identity->teamIdentifier.empty();
}

QString versionLine() {
    return diagnostics::versionLine(appVersion(), build(), isSignedForRelease());
}

// The simulated Mac names its major version only.
std::string macOSVersion() {
    return std::to_string(platform::system::macOSMajor()) + ".0.0";
}

std::string macModel() {
    const auto model = platform::system::modelIdentifier();
    return model && !model->empty() ? *model : "?";
}

std::string macName() {
    auto name = platform::system::productName().value_or("");
    const auto first = name.find_first_not_of('\0');
    // Strips leading and trailing NUL bytes: "MacBook\0\0" becomes "MacBook". A name made only of
    // NULs becomes empty, and so falls back to the model.
    name = first == std::string::npos ? "" : name.substr(first, name.find_last_not_of('\0') - first + 1);
    return name.empty() ? macModel() : name;
}

QString daemonLogTail() {
    const std::string path = platform::systemPath(daemonLogMacPath);
    // Never blocks on a pipe in the log's place.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return "(no log file)";
        if (errno == EACCES) return "(unreadable: permission denied)";
        return "(unreadable)";
    }
    struct stat st {};
    // A failed fstat or a file that is not regular gives size 0, so nothing is read and an empty
    // tail is passed on.
    const long long size = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
    // For a file longer than the limit, reading starts the limit's length before its end; a
    // shorter file is read whole from offset 0.
    const long long from = size >= diagnostics::logTailBytes ? size - diagnostics::logTailBytes : 0;
    std::string bytes(static_cast<std::size_t>(size - from), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, from + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        // End of file or a read error stops the loop; the buffer is then cut to the bytes that
        // arrived.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    // Marked as cut only when the file was longer than the limit; a file of exactly the limit's
    // length counts as whole.
    return diagnostics::logTail(bytes, size > diagnostics::logTailBytes);
}

QString report(const ChargeSettings& settings) {
    const auto history = HistoryStore::summary();
    diagnostics::ReportFacts f;
    f.versionLine = versionLine();
    f.macOSVersion = macOSVersion();
    f.macModel = macModel();
    f.daemonInstalled = settings.daemonInstalled();
    f.serviceNeedsApproval = settings.serviceNeedsApproval();
    f.chargeMode = settings.readings().chargeMode;
    f.gateVerified = settings.gateVerified();
    f.state = settings.state();
    f.ledSupported = settings.ledSupported();
    f.dischargeSupported = settings.dischargeSupported();
    f.dischargeFailed = settings.dischargeFailed();
    f.historyDays = history.days;
    f.historySize = Fmt::byteCount(history.bytes);
    f.config = readSharedFile(configMacPath);
    f.status = readSharedFile(statusMacPath);
    f.logTail = daemonLogTail();
    return diagnostics::report(f);
}

} // namespace app::Diagnostics
