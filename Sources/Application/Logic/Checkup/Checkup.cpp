/*
 * Derives, from one Facts snapshot, a word and a level for each of the six pieces. It folds them
 * into an overall level, a count of pieces needing action, a summary sentence and one fix. word()
 * dispatches to one function per piece, and each public method calls it afresh over facts_, so the
 * readings and the overall level come from the same facts. The English words are only marked for
 * extraction here and are translated in reading(). The overall level is the highest in the enum's
 * order, and firstProblem is the first piece in `pieces` order at that level.
 */
#include "Logic/Checkup/Checkup.hpp"

#include "Logic/Format/Spelled.hpp"

#include <QCoreApplication>
#include <algorithm>

namespace app {
namespace {

using Level = Checkup::Level;
using Piece = Checkup::Piece;
using Status = platform::sm::Status;

// Translates in the "Checkup" context, the same context the words below are marked with.
QString tr(const char* english) {
    return QCoreApplication::translate("Checkup", english);
}

// An untranslated word with its level; tr is applied only when a Reading is made.
struct Word {
    const char* english;
    Level level;
};

Word serviceWord(const Checkup::Facts& f) {
    // A write error takes precedence over every service state.
    if (f.writeError) return {QT_TRANSLATE_NOOP("Checkup", "Can’t write"), Level::broken};
    switch (f.serviceState) {
    case ServiceState::notInstalled:
        // Where no limit can be held there is nothing to install it for.
        return {QT_TRANSLATE_NOOP("Checkup", "Not installed"), f.systemLocked ? Level::off : Level::todo};
    case ServiceState::awaitingApproval:
        return {QT_TRANSLATE_NOOP("Checkup", "To allow"), Level::todo};
    case ServiceState::needsMigration:
    case ServiceState::outdated:
        return {QT_TRANSLATE_NOOP("Checkup", "To update"), Level::todo};
    case ServiceState::otherCopy:
        return {QT_TRANSLATE_NOOP("Checkup", "Taking it back"), Level::off};
    case ServiceState::otherCopyOutside:
        return {QT_TRANSLATE_NOOP("Checkup", "To move"), Level::todo};
    case ServiceState::stale:
        return {QT_TRANSLATE_NOOP("Checkup", "Stopped"), Level::broken};
    case ServiceState::unknown:
        return {QT_TRANSLATE_NOOP("Checkup", "Starting"), Level::off};
    case ServiceState::running:
        // Running falls through to the single return after the switch.
        break;
    }
    return {QT_TRANSLATE_NOOP("Checkup", "Running"), Level::ok};
}

Word verifiedWord(const Checkup::Facts& f) {
    if (f.systemLocked) return {QT_TRANSLATE_NOOP("Checkup", "Not yet"), Level::todo};
    if (!f.gateVerified) return {QT_TRANSLATE_NOOP("Checkup", "Not yet"), Level::off};
    if (*f.gateVerified) return {QT_TRANSLATE_NOOP("Checkup", "Verified"), Level::ok};
    return {QT_TRANSLATE_NOOP("Checkup", "Not working"), Level::broken};
}

Word loginWord(const Checkup::Facts& f) {
    if (f.loginStatus == Status::requiresApproval)
        return {QT_TRANSLATE_NOOP("Checkup", "To allow"), Level::todo};
    if (f.loginStatus == Status::enabled) return {QT_TRANSLATE_NOOP("Checkup", "On"), Level::ok};
    // Any other login status, notRegistered included, reads Off at level off.
    return {QT_TRANSLATE_NOOP("Checkup", "Off"), Level::off};
}

Word ledWord(const Checkup::Facts& f) {
    // Either flag being false gives "By macOS" at level off, which never counts as a problem.
    if (!f.led || !f.ledSupported) return {QT_TRANSLATE_NOOP("Checkup", "By macOS"), Level::off};
    return {QT_TRANSLATE_NOOP("Checkup", "Driven"), Level::ok};
}

Word historyWord(const Checkup::Facts& f) {
    if (f.history) return {QT_TRANSLATE_NOOP("Checkup", "Recording"), Level::ok};
    return {QT_TRANSLATE_NOOP("Checkup", "Off"), Level::off};
}

Word updatesWord(const Checkup::Facts& f) {
    // A known update matters even when automatic checks are off.
    if (f.updateCritical || f.updateAvailable)
        return {QT_TRANSLATE_NOOP("Checkup", "Available"), Level::todo};
    if (!f.automaticUpdates) return {QT_TRANSLATE_NOOP("Checkup", "Off"), Level::off};
    // A failed check knows nothing: no "Up to date", and nothing for the user to do either.
    if (f.updatesUnreachable) return {QT_TRANSLATE_NOOP("Checkup", "Couldn’t check"), Level::off};
    return {QT_TRANSLATE_NOOP("Checkup", "Up to date"), Level::ok};
}

Word word(Piece piece, const Checkup::Facts& f) {
    switch (piece) {
    case Piece::service:
        return serviceWord(f);
    case Piece::verified:
        return verifiedWord(f);
    case Piece::login:
        return loginWord(f);
    case Piece::led:
        return ledWord(f);
    case Piece::history:
        return historyWord(f);
    case Piece::updates:
        break;
    }
    return updatesWord(f);
}

bool needsAction(Level level) {
    return level == Level::todo || level == Level::broken;
}

} // namespace

Checkup::Reading Checkup::reading(Piece piece) const {
    const Word w = word(piece, facts_);
    return {piece, w.level, tr(w.english)};
}

std::vector<Checkup::Reading> Checkup::readings() const {
    std::vector<Reading> all;
    for (Piece piece : pieces)
        all.push_back(reading(piece));
    return all;
}

Checkup::Level Checkup::level() const {
    Level highest = Level::ok;
    for (Piece piece : pieces)
        highest = std::max(highest, word(piece, facts_).level);
    return highest;
}

int Checkup::todoCount() const {
    return static_cast<int>(std::count_if(pieces.begin(), pieces.end(),
                                          [&](Piece p) { return needsAction(word(p, facts_).level); }));
}

std::optional<Checkup::Piece> Checkup::firstProblem() const {
    const Level overall = level();
    if (!needsAction(overall)) return std::nullopt;
    for (Piece piece : pieces)
        if (word(piece, facts_).level == overall) return piece;
    return std::nullopt;
}

QString Checkup::summary() const {
    switch (level()) {
    case Level::broken:
        return tr("Something’s wrong");
    case Level::todo: {
        const int count = todoCount();
        if (count == 1) return tr("One thing to do");
        // Example: a count of 3 is spelled out rather than shown as a digit; a count of 1 has its
        // own sentence above.
        return tr("%1 things to do").arg(Spelled::count(count, true));
    }
    case Level::ok:
    case Level::off:
        break;
    }
    return tr("All set");
}

// The fix follows firstProblem. Updates, login and two service states get their own actions; every
// other problem, a write error included, gets the general This Mac action.
std::optional<Checkup::Fix> Checkup::fix() const {
    const auto piece = firstProblem();
    if (!piece) return std::nullopt;
    switch (*piece) {
    case Piece::updates:
        return Fix{tr("Update Tovrin"), FixAction::checkForUpdates};
    case Piece::login:
        return Fix{tr("Open Login Items"), FixAction::openLoginItems};
    case Piece::service:
        // A write error is broken but has neither an install nor an approve step, so it falls
        // through to openMac.
        if (facts_.writeError) break;
        if (facts_.serviceState == ServiceState::awaitingApproval)
            return Fix{tr("Open Login Items"), FixAction::approveService};
        if (facts_.serviceState == ServiceState::notInstalled)
            return Fix{tr("Install the service"), FixAction::installService};
        break;
    case Piece::verified:
    case Piece::led:
    case Piece::history:
        break;
    }
    return Fix{tr("See what to do"), FixAction::openMac};
}

QString levelName(Checkup::Level level) {
    switch (level) {
    case Level::off:
        return QStringLiteral("off");
    case Level::todo:
        return QStringLiteral("todo");
    case Level::broken:
        return QStringLiteral("broken");
    case Level::ok:
        break;
    }
    return QStringLiteral("ok");
}

QString pieceName(Checkup::Piece piece) {
    // Indexed by the enum's value, so this array must stay in the order of Piece.
    static const char* const names[] = {"service", "verified", "login", "led", "history", "updates"};
    return QString::fromLatin1(names[static_cast<int>(piece)]);
}

} // namespace app
