/*
 * Checks Checkup, which turns facts about the service, the limit check, the login item, the light,
 * history and updates into a word and a level for each piece. It then derives an overall level, a
 * summary, a count of things to do, the first problem and the action fix() offers. Each test
 * starts from allWell and changes only the facts a case names through with. Where several rules
 * could match the same facts, the rows show which one wins.
 */
#include "Logic/Checkup/Checkup.hpp"

#include <functional>
#include <gtest/gtest.h>

using app::Checkup;
using app::ServiceState;
using Level = Checkup::Level;
using Piece = Checkup::Piece;
using Fix = Checkup::FixAction;
using Login = platform::sm::Status;

namespace {

// Everything fine: the service runs, the limit is verified, the login item is
// on, the light is driven, history records, no update is known.
Checkup::Facts allWell() {
    // Only these three fields are set, so the defaults alone must already read as well for the
    // light, history and updates.
    Checkup::Facts f;
    f.serviceState = ServiceState::running;
    f.gateVerified = true;
    f.loginStatus = Login::enabled;
    return f;
}

// Works on a fresh copy of the all-well facts, so one case's change never leaks into the next.
Checkup::Facts with(const std::function<void(Checkup::Facts&)>& change) {
    auto f = allWell();
    change(f);
    return f;
}

} // namespace

// Login: waiting for approval is to do, while not registered or not found is only off. The light
// is off when it is not driven or not supported. Updates: a found update is to do when automatic
// updates are off, an unreachable check is off, an update found anyway still wins over that, and
// automatic updates being off outranks the unreachable check.
TEST(Checkup, EachPieceReadsItsFirstMatchingRow) {
    // Service: a write error overrides even a service that is not installed, which otherwise is
    // off under a locked system and to do without one. Another copy being taken back and the
    // unknown state, read as Starting, are off, while stale is broken. Verified: a locked system
    // reads as Not yet, to do, even with the check passed; no result yet is off, and a failed
    // check is broken.
    const struct {
        // Comma expressions let one lambda set two facts at once.
        std::function<void(Checkup::Facts&)> change;
        Piece piece;
        const char* word;
        Level level;
    } rows[] = {
        {[](auto&) {}, Piece::service, "Running", Level::ok},
        {[](auto& f) { f.writeError = true, f.serviceState = ServiceState::notInstalled; }, Piece::service,
         "Can’t write", Level::broken},
        {[](auto& f) { f.serviceState = ServiceState::notInstalled, f.systemLocked = true; }, Piece::service,
         "Not installed", Level::off},
        {[](auto& f) { f.serviceState = ServiceState::notInstalled; }, Piece::service, "Not installed",
         Level::todo},
        {[](auto& f) { f.serviceState = ServiceState::awaitingApproval; }, Piece::service, "To allow",
         Level::todo},
        {[](auto& f) { f.serviceState = ServiceState::needsMigration; }, Piece::service, "To update",
         Level::todo},
        {[](auto& f) { f.serviceState = ServiceState::otherCopy; }, Piece::service, "Taking it back",
         Level::off},
        {[](auto& f) { f.serviceState = ServiceState::otherCopyOutside; }, Piece::service, "To move",
         Level::todo},
        {[](auto& f) { f.serviceState = ServiceState::outdated; }, Piece::service, "To update", Level::todo},
        {[](auto& f) { f.serviceState = ServiceState::stale; }, Piece::service, "Stopped", Level::broken},
        {[](auto& f) { f.serviceState = ServiceState::unknown; }, Piece::service, "Starting", Level::off},

        {[](auto& f) { f.systemLocked = true; }, Piece::verified, "Not yet", Level::todo},
        {[](auto& f) { f.gateVerified.reset(); }, Piece::verified, "Not yet", Level::off},
        {[](auto&) {}, Piece::verified, "Verified", Level::ok},
        {[](auto& f) { f.gateVerified = false; }, Piece::verified, "Not working", Level::broken},

        {[](auto& f) { f.loginStatus = Login::requiresApproval; }, Piece::login, "To allow", Level::todo},
        {[](auto&) {}, Piece::login, "On", Level::ok},
        {[](auto& f) { f.loginStatus = Login::notRegistered; }, Piece::login, "Off", Level::off},
        {[](auto& f) { f.loginStatus = Login::notFound; }, Piece::login, "Off", Level::off},

        {[](auto& f) { f.led = false; }, Piece::led, "By macOS", Level::off},
        {[](auto& f) { f.ledSupported = false; }, Piece::led, "By macOS", Level::off},
        {[](auto&) {}, Piece::led, "Driven", Level::ok},

        {[](auto&) {}, Piece::history, "Recording", Level::ok},
        {[](auto& f) { f.history = false; }, Piece::history, "Off", Level::off},

        {[](auto& f) { f.updateCritical = true, f.automaticUpdates = false; }, Piece::updates, "Available",
         Level::todo},
        {[](auto& f) { f.updateAvailable = true, f.automaticUpdates = false; }, Piece::updates, "Available",
         Level::todo},
        {[](auto& f) { f.automaticUpdates = false; }, Piece::updates, "Off", Level::off},
        {[](auto& f) { f.updatesUnreachable = true; }, Piece::updates, "Couldn’t check", Level::off},
        {[](auto& f) { f.updatesUnreachable = true, f.updateAvailable = true; }, Piece::updates, "Available",
         Level::todo},
        {[](auto& f) { f.updatesUnreachable = true, f.automaticUpdates = false; }, Piece::updates, "Off", Level::off},
        {[](auto&) {}, Piece::updates, "Up to date", Level::ok},
    };
    int row = 0;
    for (const auto& r : rows) {
        // The row number in a failure message is the row's index in the table, counted from zero.
        const auto reading = Checkup(with(r.change)).reading(r.piece);
        EXPECT_EQ(reading.word, QString::fromUtf8(r.word)) << "row " << row;
        EXPECT_EQ(reading.level, r.level) << "row " << row;
        ++row;
    }
}

TEST(Checkup, ReadingsListEveryPieceInOrder) {
    const auto readings = Checkup(allWell()).readings();
    // readings() gives one entry per element of Checkup::pieces, in the same order.
    ASSERT_EQ(readings.size(), Checkup::pieces.size());
    for (std::size_t i = 0; i < readings.size(); ++i)
        EXPECT_EQ(readings[i].piece, Checkup::pieces[i]);
    EXPECT_EQ(app::pieceName(Piece::updates), "updates");
}

TEST(Checkup, OverallLevelSummaryCountFirstProblemAndFix) {
    const struct {
        const char* name;
        std::function<void(Checkup::Facts&)> change;
        Level level;
        const char* summary;
        int todoCount;
        std::optional<Piece> first;
        std::optional<Fix> fix;
        const char* fixTitle;
    } cases[] = {
        {"all well", [](auto&) {}, Level::ok, "All set", 0, {}, {}, ""},
        {"only pieces switched off",
         [](auto& f) {
             f.history = false, f.led = false, f.automaticUpdates = false, f.gateVerified.reset();
         },
         Level::off,
         "All set",
         0,
         {},
         {},
         ""},
        {"write error whatever the state",
         [](auto& f) { f.writeError = true, f.serviceState = ServiceState::awaitingApproval; }, Level::broken,
         "Something’s wrong", 1, Piece::service, Fix::openMac, "See what to do"},
        {"not installed where no limit can be held",
         [](auto& f) {
             // Locking makes the uninstalled service off and the limit check to do, so the check
             // is the one problem and the action offered is openMac, not installing.
             f.serviceState = ServiceState::notInstalled, f.systemLocked = true, f.gateVerified.reset();
         },
         Level::todo, "One thing to do", 1, Piece::verified, Fix::openMac, "See what to do"},
        {"not installed", [](auto& f) { f.serviceState = ServiceState::notInstalled; }, Level::todo,
         "One thing to do", 1, Piece::service, Fix::installService, "Install the service"},
        {"two to do",
         [](auto& f) { f.serviceState = ServiceState::outdated, f.loginStatus = Login::requiresApproval; },
         Level::todo, "Two things to do", 2, Piece::service, Fix::openMac, "See what to do"},
        {"one broken and two to do",
         [](auto& f) {
             f.serviceState = ServiceState::outdated, f.loginStatus = Login::requiresApproval,
             f.gateVerified = false;
         },
         Level::broken, "Something’s wrong", 3, Piece::verified, Fix::openMac, "See what to do"},
        {"service and login item both wait for approval",
         [](auto& f) {
             // Both pieces wait for approval; the service comes first in order, so it picks
             // approveService, whose title matches the login item's.
             f.serviceState = ServiceState::awaitingApproval, f.loginStatus = Login::requiresApproval;
         },
         Level::todo, "Two things to do", 2, Piece::service, Fix::approveService, "Open Login Items"},
        {"login item waits for approval", [](auto& f) { f.loginStatus = Login::requiresApproval; },
         Level::todo, "One thing to do", 1, Piece::login, Fix::openLoginItems, "Open Login Items"},
        {"update found with automatic checks off",
         [](auto& f) { f.updateAvailable = true, f.automaticUpdates = false; }, Level::todo,
         "One thing to do", 1, Piece::updates, Fix::checkForUpdates, "Update Tovrin"},
        {"stale status", [](auto& f) { f.serviceState = ServiceState::stale, f.gateVerified.reset(); },
         Level::broken, "Something’s wrong", 1, Piece::service, Fix::openMac, "See what to do"},
        {"another copy outside Applications",
         [](auto& f) { f.serviceState = ServiceState::otherCopyOutside; }, Level::todo, "One thing to do", 1,
         Piece::service, Fix::openMac, "See what to do"},
    };
    for (const auto& c : cases) {
        const Checkup checkup(with(c.change));
        EXPECT_EQ(checkup.level(), c.level) << c.name;
        EXPECT_EQ(checkup.summary(), QString::fromUtf8(c.summary)) << c.name;
        EXPECT_EQ(checkup.todoCount(), c.todoCount) << c.name;
        EXPECT_EQ(checkup.firstProblem(), c.first) << c.name;
        // The action follows the first problem: an uninstalled service offers to install it, a
        // service awaiting approval or a login item waiting alone opens Login Items, and a found
        // update offers to update. Everything else, broken or to do, falls back to openMac under
        // "See what to do".
        const auto fix = checkup.fix();
        ASSERT_EQ(fix.has_value(), c.fix.has_value()) << c.name;
        if (fix) {
            EXPECT_EQ(fix->action, *c.fix) << c.name;
            EXPECT_EQ(fix->title, QString::fromUtf8(c.fixTitle)) << c.name;
        }
    }
}

TEST(Checkup, ManyThingsToDoAreCountedInWords) {
    auto f = allWell();
    f.serviceState = ServiceState::outdated;
    f.loginStatus = Login::requiresApproval;
    f.systemLocked = true;
    f.updateAvailable = true;
    // Four things to do, the service, the locked limit check, the login item and the update, are
    // spelled out as a word.
    EXPECT_EQ(Checkup(f).summary(), "Four things to do");
}
