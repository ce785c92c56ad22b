/*
 * Builds the This Mac page and its troubleshooting sheet for QML from flat maps of facts.
 * macFacts() reads a map into app::MacFacts, with defaults for missing keys. page() runs the
 * Checkup over those facts and makes a lamp and a detail entry for each reading, keyed by piece
 * name. It then adds the overall level, headline, first fix and first problem. troubleshooting(),
 * follow() and links() are separate lookups over the Troubleshooting and Lamps rules.
 */
#include "App/Bridges/MacRules.hpp"

#include "App/Bridges/QmlValues.hpp"
#include "Logic/Mac/Lamps.hpp"
#include "Logic/Mac/MacWords.hpp"
#include "Logic/Mac/ServiceRepair.hpp"
#include "Logic/Mac/Troubleshooting.hpp"

#include <QVariantList>

namespace {

using app::Checkup;

using ui::present;
using ui::serviceState;

// A missing, null or empty value all mean no text, so an empty error string counts as no error.
std::optional<QString> text(const QVariantMap& m, const char* key) {
    const QVariant value = m.value(QLatin1String(key));
    if (!present(value) || value.toString().isEmpty()) return std::nullopt;
    return value.toString();
}

// Any other name, the empty one included, reads as notRegistered.
platform::sm::Status loginStatus(const QString& name) {
    if (name == QLatin1String("enabled")) return platform::sm::Status::enabled;
    if (name == QLatin1String("requiresApproval")) return platform::sm::Status::requiresApproval;
    if (name == QLatin1String("notFound")) return platform::sm::Status::notFound;
    return platform::sm::Status::notRegistered;
}

// When missing, led, ledSupported, history and updatesAutomatic count as on and limit as 80; other
// missing flags are off. gateVerified is set only when present, leaving the Checkup's default
// otherwise. writeError, updateAvailable and migrationCommand keep only whether non-empty text was
// given.
app::MacFacts macFacts(const QVariantMap& m) {
    app::MacFacts f;
    auto& c = f.checkup;
    c.writeError = text(m, "writeError").has_value();
    c.serviceState = serviceState(m.value("serviceState"));
    c.systemLocked = m.value("lockActive").toBool();
    if (present(m.value("gateVerified"))) c.gateVerified = m.value("gateVerified").toBool();
    c.loginStatus = loginStatus(m.value("loginStatus").toString());
    c.led = m.value("led", true).toBool();
    c.ledSupported = m.value("ledSupported", true).toBool();
    c.history = m.value("history", true).toBool();
    c.updateCritical = m.value("updateCritical").toBool();
    c.updateAvailable = text(m, "updateAvailable").has_value();
    c.automaticUpdates = m.value("updatesAutomatic", true).toBool();
    c.updatesUnreachable = m.value("updatesUnreachable").toBool();
    f.serviceError = text(m, "serviceError");
    f.macOSMajor = m.value("macOSMajor").toInt();
    f.serviceNeedsMigration = m.value("serviceNeedsMigration").toBool();
    f.migrating = m.value("migrating").toBool();
    f.migrationFallback = m.value("migrationFallback").toBool();
    f.manualInstaller = m.value("manualInstaller").toBool();
    f.migrationCommand = text(m, "migrationCommand").has_value();
    f.canReachService = m.value("canReachService").toBool();
    f.limit = m.value("limit", 80).toInt();
    f.updatesChecking = m.value("updatesChecking").toBool();
    f.updateStatus = m.value("updateStatus").toString();
    f.summary = {m.value("historyDays").toLongLong(), m.value("historyBytes").toLongLong()};
    return f;
}

// A repair as QML gets it: the button's title and the action's name from repairName.
QVariantMap repairing(const app::Repairing& r) {
    return {{"title", r.title}, {"action", app::repairName(r.action)}};
}

// The lamp's fill, ring, symbol, glow and word for a level, as Lamps::look gives them.
QVariantMap look(Checkup::Level level) {
    const auto l = app::Lamps::look(level);
    return {{"fill", l.fill}, {"ring", l.ring}, {"symbol", l.symbol}, {"glow", l.glow}, {"word", l.word}};
}

// Buttons come from detailButtons for this piece. The alarm and the migration command apply only
// to the service piece. The LED switch needs the service reachable, the system unlocked and LED
// support; the history switch needs only the service reachable.
QVariantMap detail(const Checkup::Reading& reading, const app::MacFacts& f) {
    QVariantList buttons;
    for (const auto& b : app::detailButtons(reading.piece, f))
        buttons.append(repairing(b));
    const bool service = reading.piece == Checkup::Piece::service;
    return {{"piece", app::pieceName(reading.piece)},
            {"title", app::MacWords::pieceTitle(reading.piece)},
            {"level", app::levelName(reading.level)},
            {"word", reading.word},
            {"explanation", app::MacWords::explanation(reading.piece, f)},
            {"alarm", service && app::MacWords::serviceExplanationAlarms(f)},
            {"showsCommand", service && app::showsMigrationCommand(f)},
            {"buttons", buttons},
            // The switches beside the buttons, where a piece has one.
            {"ledEnabled", f.canReachService && !f.checkup.systemLocked && f.checkup.ledSupported},
            {"historyEnabled", f.canReachService}};
}

} // namespace

QVariantMap MacRules::page(const QVariantMap& facts) {
    const auto f = macFacts(facts);
    const Checkup checkup(f.checkup);
    QVariantList lamps;
    QVariantMap details;
    // Lamps keep the order readings() gives; details get one entry per reading under the piece's
    // name.
    for (const auto& reading : checkup.readings()) {
        lamps.append(QVariantMap{{"piece", app::pieceName(reading.piece)},
                                 {"title", app::MacWords::pieceTitle(reading.piece)},
                                 {"symbol", app::Lamps::symbol(reading.piece)},
                                 {"level", app::levelName(reading.level)},
                                 {"word", reading.word},
                                 {"look", look(reading.level)}});
        details.insert(app::pieceName(reading.piece), detail(reading, f));
    }
    // headFix is null without a fix, and firstProblem is empty when Checkup finds none.
    const auto fix = app::headFix(f);
    const auto first = checkup.firstProblem();
    return {{"level", app::levelName(checkup.level())},
            {"headline", app::MacWords::headline(checkup)},
            {"subline", app::MacWords::subline(f)},
            {"headFix", fix ? QVariant(repairing(*fix)) : QVariant()},
            {"firstProblem", first ? app::pieceName(*first) : QString()},
            {"lamps", lamps},
            {"details", details}};
}

QVariantMap MacRules::troubleshooting(const QVariantMap& m) {
    namespace T = app::Troubleshooting;
    // Only the exact value "report" counts as copied, which changes the help text and the button.
    const bool copied = m.value("copied").toString() == QLatin1String("report");
    const app::HistoryStore::Summary summary{m.value("historyDays").toLongLong(),
                                             m.value("historyBytes").toLongLong()};
    // Name and model are joined with a middle dot even when either is empty.
    return {{"mac", m.value("macName").toString() + QStringLiteral(" · ") + m.value("macModel").toString()},
            {"tovrin", T::tovrinVersion(m.value("appVersion").toString(), m.value("build").toString())},
            {"daemon", T::daemonDetail(text(m, "daemonVersion"), text(m, "daemonUptime"))},
            {"mechanism", T::orDash(text(m, "chargeMode"))},
            {"keys", T::keys(m.value("smcKeys").toStringList())},
            {"discharge", T::forcedDischarge(m.value("dischargeSupported").toBool())},
            {"history", T::historyOnDisk(summary)},
            {"reportHelp", T::reportHelp(copied)},
            {"reportButton", T::reportButton(copied)},
            {"removal", T::offersRemoval(m.value("daemonInstalled").toBool(),
                                         m.value("serviceNeedsApproval").toBool())}};
}

// An unknown selection starts from the service piece; an unknown first problem reaches follow as
// nullopt.
QString MacRules::follow(const QString& selected, const QString& firstProblem) {
    const auto current = app::Lamps::pieceNamed(selected).value_or(Checkup::Piece::service);
    return app::pieceName(app::Lamps::follow(current, app::Lamps::pieceNamed(firstProblem)));
}

// The site, privacy and mail addresses all come from makerLinks over the given site.
QVariantMap MacRules::links(const QString& site) {
    const auto l = app::Troubleshooting::makerLinks(site);
    return {{"website", l.website}, {"privacy", l.privacy}, {"mail", l.mail}};
}
