/*
 * Runs the self-test's file checks: config.json round trips, log rotation under a small cap, and
 * log permission repair, each in its own subdirectory of the private directory. The checks point
 * shared state at that directory: gConfigPath is swapped and restored inside the settings check,
 * and checkFiles puts LogFile back on its saved directory at the end. The order matters only in
 * that the rotation and permission checks each call LogFile::reset on their own directory before
 * they append or repair.
 */
#include "Daemon/Files/JsonFile.hpp"
#include "Daemon/Files/LogFile.hpp"
#include "Daemon/Files/Settings.hpp"
#include "Daemon/Tick/Globals.hpp"
#include "Platform/ReadFile.hpp"
#include "Platform/SysRoot.hpp"
#include "Platform/WriteAll.hpp"
#include "SelfTest.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The entry itself, a link not followed.
bool entryExists(const std::string& path) {
    // lstat reports the link itself, so a dangling symlink still counts as an existing entry.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

long long sizeOf(const std::string& path) {
    struct stat st {};
    // Returns -1 when stat fails, which is why the callers test for a non-negative size before
    // comparing it with the cap.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

unsigned modeOf(const std::string& path) {
    struct stat st {};
    // Keeps the permission bits plus setuid, setgid and sticky; a failed stat gives 0, which
    // matches none of the expected modes.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A new file of `bytes` with `mode`, whatever the umask.
bool put(const std::string& path, std::string_view bytes, mode_t mode) {
    // O_EXCL makes the open fail if anything, a symlink included, already stands at the path, so
    // put never writes through an existing entry.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    const bool written = platform::writeAll(fd, bytes);
    ::fchmod(fd, mode);
    ::close(fd);
    // Only the write result is returned; the outcome of fchmod, which sets the exact mode after
    // the umask has been applied, is not checked.
    return written;
}

bool makeDirectory(const std::string& path, mode_t mode) {
    // mkdir fails on an existing path, so false also covers a directory that is already there;
    // chmod then removes the umask's effect.
    return ::mkdir(path.c_str(), mode) == 0 && ::chmod(path.c_str(), mode) == 0;
}

// gConfigPath is a path of the Mac, resolved under the system root; the
// private directory lies there too.
std::string macPathOf(const std::string& real) {
    // The root prefix is cut off by its length and is not compared. For example, with root "/r/"
    // and real "/r/tmp/x", substr(2) keeps the leading slash and gives "/tmp/x"; with root "/r" it
    // is substr(2) as well.
    const std::string root(platform::sysroot());
    if (root == "/" || root.empty()) return real;
    return real.substr(root.back() == '/' ? root.size() - 1 : root.size());
}

void checkSettings(SelfTestReport& r, const std::string& dir) {
    // writeConfig always writes to gConfigPath, so the global is redirected to the test file and
    // restored at the end.
    const std::string savedPath = gConfigPath;
    gConfigPath = macPathOf(dir + "/config.json");

    Settings away;
    away.enabled = false;
    away.limit = 65;
    away.discharge = true;
    away.led = false;
    away.blinkSeconds = 3.5;
    away.thermal = true;
    away.thermalLimit = 37;
    away.topUp = true;
    away.topUpHours = 6;
    away.hysteresis = 12;
    away.history = false;
    away.historyDays = 90;
    away.calibrate = true;
    away.calDrain = 22;
    away.calSoakMinutes = 45;
    away.resetStats = true;
    writeConfig(away);
    // The two full JSON dumps are compared, so any field that writeConfig or readConfig drops or
    // alters shows up as a mismatch.
    if (auto read = readConfig(gConfigPath))
        r.expectEqual(configObject(*read).dump(), configObject(away).dump(),
                      "aller-retour de la configuration");
    else
        r.expect(false, "config illisible après écriture");

    writeJsonObject(gConfigPath, nlohmann::json::object());
    // An empty object must leave every field at its Settings default. value_or(away) makes an
    // unreadable file fail both checks, because away has limit 65 and enabled false.
    const Settings defaults = readConfig(gConfigPath).value_or(away);
    r.expectEqual(defaults.limit, 80, "limite par défaut");
    r.expect(defaults.enabled, "limite active par défaut");

    // 70.0 is a float in JSON, so it goes through readInt's float branch and is truncated to 70.
    writeJsonObject(gConfigPath, {{"limit", 70.0}});
    r.expectEqual(readConfig(gConfigPath).value_or(away).limit, 70, "limite écrite en décimal");

    gConfigPath = savedPath;
}

void checkRotation(SelfTestReport& r, const std::string& dir) {
    // 40 lines of 50 bytes (49 padded characters plus a newline) make 2000 bytes against a
    // 400-byte cap, which forces several rotations; only a single ".1" generation may remain.
    constexpr std::size_t cap = 400;
    const std::string log = dir + "/daemon.log";
    LogFile::reset(dir, cap);
    for (int i = 0; i < 40; ++i) {
        std::string line = "ligne " + std::to_string(i) + " ";
        line.resize(49, '.');
        LogFile::append(line + "\n");
    }
    r.expect(entryExists(log), "le journal existe après bascule");
    r.expect(entryExists(log + ".1"), "la génération précédente est gardée");
    r.expect(sizeOf(log) >= 0 && sizeOf(log) <= static_cast<long long>(cap),
             "le journal courant reste sous le plafond");
    r.expect(sizeOf(log + ".1") >= 0 && sizeOf(log + ".1") <= static_cast<long long>(cap),
             "la génération précédente aussi");
    r.expect(!entryExists(log + ".2"), "aucune deuxième génération");
    // A line written after the rotations must land in the current log and not in the previous
    // generation.
    LogFile::append("dernière ligne\n");
    r.expect(platform::readRegularFile(log).value_or("").find("dernière ligne") != std::string::npos,
             "la dernière ligne écrite est lisible");

    // A fresh start over a log grown past the cap by someone else.
    ::unlink(log.c_str());
    // The 5000-byte file already exceeds the cap before reset, so the very first append has to
    // rotate it away.
    put(log, std::string(5000, 'x'), 0644);
    LogFile::reset(dir, cap);
    LogFile::append("une ligne de plus\n");
    r.expect(sizeOf(log) >= 0 && sizeOf(log) < static_cast<long long>(cap),
             "un journal hérité trop gros bascule dès la première ligne");
}

void checkPermissions(SelfTestReport& r, const std::string& dir) {
    const std::string logDir = dir + "/Tovrin";
    const std::string elsewhere = dir + "/elsewhere.log";
    // A 0744 directory lacks the execute bits for group and others. The repair is expected to make
    // it 0755 and to move the 0600 and 0640 logs to 0644, which accounts for the three reported
    // repairs.
    makeDirectory(logDir, 0744);
    put(logDir + "/daemon.log", "", 0600);
    put(logDir + "/daemon.err.log", "", 0640);
    put(elsewhere, "", 0600);
    // daemon.log.1 is a symlink to a 0600 file outside the directory; the repair must leave the
    // target's mode alone. The return value is ignored here and at the second symlink.
    [[maybe_unused]] int linked = ::symlink(elsewhere.c_str(), (logDir + "/daemon.log.1").c_str());
    LogFile::reset(logDir, LogFile::defaultCap);

    const auto repairs = LogFile::repairPermissions();
    r.expect(modeOf(logDir) == 0755, "le dossier du journal redevient traversable (755)");
    r.expect(modeOf(logDir + "/daemon.log") == 0644, "daemon.log redevient lisible (644)");
    r.expect(modeOf(logDir + "/daemon.err.log") == 0644, "daemon.err.log redevient lisible (644)");
    r.expect(modeOf(elsewhere) == 0600, "un lien n'est pas suivi : sa cible garde ses droits");
    r.expect(repairs.size() == 3, "chaque réparation est rendue pour être écrite au journal");
    // Running the repair a second time must report nothing, so a repair that keeps flagging the
    // same entries fails this check.
    r.expect(LogFile::repairPermissions().empty(), "rien à réparer au deuxième passage");

    // A link in place of the log directory.
    const std::string hidden = dir + "/hidden";
    // The second part replaces the log directory itself with a symlink to a 0700 directory; the
    // repair must neither report it nor change the target.
    makeDirectory(hidden, 0700);
    ::unlink((logDir + "/daemon.log").c_str());
    ::unlink((logDir + "/daemon.err.log").c_str());
    ::unlink((logDir + "/daemon.log.1").c_str());
    ::rmdir(logDir.c_str());
    linked = ::symlink(hidden.c_str(), logDir.c_str());
    LogFile::reset(logDir, LogFile::defaultCap);
    r.expect(LogFile::repairPermissions().empty(), "un lien à la place du dossier n'est pas suivi");
    r.expect(modeOf(hidden) == 0700, "la cible d'un faux dossier garde ses droits");
}

} // namespace

void checkFiles(SelfTestReport& report, const std::string& privateDir) {
    // The directory in use before the checks is restored at the end, with the default cap and not
    // with whichever cap the checks last set.
    const std::string savedDirectory = LogFile::directory();
    checkSettings(report, privateDir);
    const std::string rotation = privateDir + "/log";
    // The results of makeDirectory are ignored; a missing subdirectory shows up later as failed
    // file checks.
    makeDirectory(rotation, 0755);
    checkRotation(report, rotation);
    const std::string permissions = privateDir + "/perms";
    makeDirectory(permissions, 0755);
    checkPermissions(report, permissions);
    LogFile::reset(savedDirectory, LogFile::defaultCap);
}
