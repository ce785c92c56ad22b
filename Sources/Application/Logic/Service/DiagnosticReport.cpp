/*
 * Assembles the plain-text report a user copies. versionLine and logTail prepare pieces that the
 * caller puts into ReportFacts. report writes one line per fact, then config.json, status.json and
 * the log tail, each after a blank line and a heading. A missing file, or one that is not valid
 * UTF-8, shows as "(unreadable)".
 */
#include "Logic/Service/DiagnosticReport.hpp"

#include <QStringConverter>
#include <QStringList>

namespace app::diagnostics {
namespace {

// A shared file's text, trimmed; "(unreadable)" when missing or not UTF-8.
QString fileText(const std::optional<std::string>& bytes) {
    if (!bytes) return "(unreadable)";
    // Decoding in one call and checking hasError afterwards keeps invalid bytes from reaching the
    // report as replacement characters.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(QByteArrayView(bytes->data(), static_cast<qsizetype>(bytes->size())));
    if (utf8.hasError()) return "(unreadable)";
    return text.trimmed();
}

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

QString versionLine(const std::string& appVersion, const std::string& build, bool signedForRelease) {
    QString line = "Tovrin " + text(appVersion) + " (" + text(build) + ")";
    if (!signedForRelease) line += QString::fromUtf8(" \u00b7 ad-hoc signature, local build");
    return line;
}

QString logTail(std::string_view bytes, bool cut) {
    QStringList lines =
        QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).split('\n', Qt::SkipEmptyParts);
    // The partial first line goes before the emptiness check, so a read that held only that piece
    // gives "(empty)".
    if (cut && !lines.isEmpty()) lines.removeFirst();
    if (lines.isEmpty()) return "(empty)";
    return lines.mid(std::max<qsizetype>(0, lines.size() - logTailLines)).join('\n');
}

QString report(const ReportFacts& f) {
    QStringList lines;
    lines << f.versionLine;
    lines << QString::fromUtf8("macOS ") + text(f.macOSVersion) + QString::fromUtf8(" \u00b7 ") +
                 text(f.macModel);
    lines << QString("Service installed: ") + (f.daemonInstalled ? "yes" : "no") +
                 (f.serviceNeedsApproval ? " (awaiting approval)" : "");
    lines << "Charge mechanism: " + (f.chargeMode ? text(*f.chargeMode) : QString("unknown"));
    // An empty value means not checked yet, and only an explicit false reports that charging
    // continues.
    lines << QString("Limit verified: ") + (!f.gateVerified   ? "not checked yet"
                                            : *f.gateVerified ? "yes"
                                                              : "NO, charging continues");
    lines << "Published state: " + text(f.state);
    lines << QString("MagSafe light: ") + (f.ledSupported ? "supported" : "not supported");
    // Not supported wins over the failed flag; a failure is mentioned only when discharge is
    // supported.
    lines << QString("Forced discharge: ") +
                 (!f.dischargeSupported ? QString("not supported")
                  : f.dischargeFailed
                      ? QString::fromUtf8("supported, but the cut does not hold \u2014 holding instead")
                      : QString("supported"));
    // historySize arrives already worded; only the day count is formatted here.
    lines << "History: " + QString::number(f.historyDays) + " day(s), " + f.historySize;
    lines << ""
          << "config.json" << fileText(f.config);
    lines << ""
          << "status.json" << fileText(f.status);
    lines << ""
          << "daemon.log (last 50 lines)" << f.logTail;
    return lines.join('\n');
}

} // namespace app::diagnostics
