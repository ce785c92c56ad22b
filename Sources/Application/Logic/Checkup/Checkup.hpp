#pragma once

#include "Logic/Service/ServiceState.hpp"
#include "Platform/ServiceManagement.hpp"

#include <QString>
#include <array>
#include <optional>
#include <vector>

// The checklist of everything the system needs to hold the user's limit: one
// state word and level per piece, the overall level, its summary and the one
// suggested fix. A value over the facts of the moment; nothing is kept.
namespace app {

class Checkup {
  public:
    // Ordered by concern.
    enum class Level { ok, off, todo, broken };
    enum class Piece { service, verified, login, led, history, updates };
    static constexpr std::array<Piece, 6> pieces = {Piece::service, Piece::verified, Piece::login,
                                                    Piece::led,     Piece::history,  Piece::updates};

    // What the three observed objects (settings, login item, updater) tell.
    struct Facts {
        bool writeError = false;
        ServiceState serviceState = ServiceState::unknown;
        bool systemLocked = false; // no limit can be held on this macOS
        std::optional<bool> gateVerified;
        platform::sm::Status loginStatus = platform::sm::Status::notRegistered;
        bool led = true;
        bool ledSupported = true;
        bool history = true;
        bool updateCritical = false;
        bool updateAvailable = false;
        bool automaticUpdates = true;
        bool updatesUnreachable = false; // the last check ended in an error
    };

    struct Reading {
        Piece piece;
        Level level;
        QString word;
        bool operator==(const Reading&) const = default;
    };

    // What the fix button does; the caller turns it into the action.
    enum class FixAction {
        checkForUpdates, // a user-initiated update check
        openLoginItems,  // the Login Items pane, for the login item
        approveService,  // the Login Items pane through the service handle
        installService,
        openMac, // the caller's way to the This Mac page
    };
    struct Fix {
        QString title;
        FixAction action;
        bool operator==(const Fix&) const = default;
    };

    explicit Checkup(Facts facts) : facts_(facts) {}

    Reading reading(Piece piece) const;
    std::vector<Reading> readings() const;
    Level level() const;
    QString summary() const;
    int todoCount() const;
    std::optional<Piece> firstProblem() const;
    std::optional<Fix> fix() const;

  private:
    Facts facts_;
};

// "ok", "off", "todo", "broken": how QML names a level.
QString levelName(Checkup::Level level);
// "service", "verified", ...
QString pieceName(Checkup::Piece piece);

} // namespace app
