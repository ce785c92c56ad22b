#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The copyable report a user sends along with a problem: its lines from the
// facts gathered, and the rules for the log's tail. Not localized.
namespace app::diagnostics {

inline constexpr std::int64_t logTailBytes = 32768; // read from the log's end, whatever its size
inline constexpr int logTailLines = 50;

struct ReportFacts {
    QString versionLine;
    std::string macOSVersion;
    std::string macModel;
    bool daemonInstalled = false;
    bool serviceNeedsApproval = false;
    std::optional<std::string> chargeMode;
    std::optional<bool> gateVerified;
    std::string state;
    bool ledSupported = true;
    bool dischargeSupported = true;
    bool dischargeFailed = false;
    std::int64_t historyDays = 0;
    QString historySize;
    std::optional<std::string> config; // the files' bytes; none when unreadable
    std::optional<std::string> status;
    QString logTail;
};

// "Tovrin 1.2 (34)", with a note when the build is not signed for release.
QString versionLine(const std::string& appVersion, const std::string& build, bool signedForRelease);

// The last lines of the bytes read from the log's end; `cut` when the read
// began inside the file, so that its first line is a piece of one.
QString logTail(std::string_view bytes, bool cut);

QString report(const ReportFacts& facts);

} // namespace app::diagnostics
