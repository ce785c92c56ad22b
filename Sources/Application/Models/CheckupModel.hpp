#pragma once

#include "Logic/Checkup/Checkup.hpp"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>

namespace app {

class ChargeSettings;
class LoginItem;

// The checkup for the views: rebuilt from the settings model, the login item
// and the update checker whenever one of them announces a change, announced
// only when what it shows changed.
class CheckupModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString level READ levelName NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(int todoCount READ todoCount NOTIFY changed)
    // The piece's name, or empty without a problem.
    Q_PROPERTY(QString firstProblem READ firstProblemName NOTIFY changed)
    // [{piece, level, word}] in piece order.
    Q_PROPERTY(QVariantList readings READ readingsList NOTIFY changed)
    // The suggested fix's title; empty without one.
    Q_PROPERTY(QString fixTitle READ fixTitle NOTIFY changed)

  public:
    // What the update checker tells, and how to start a check a person asked for.
    struct Updates {
        std::function<bool()> available = [] { return false; };
        std::function<bool()> critical = [] { return false; };
        std::function<bool()> automatic = [] { return true; };
        std::function<bool()> unreachable = [] { return false; };
        std::function<void()> checkNow = [] {};
    };

    CheckupModel(ChargeSettings& settings, LoginItem& loginItem, QObject* parent = nullptr);

    // The update checker's facts; call `recompute` when they change.
    void setUpdates(Updates updates);

    Checkup checkup() const;
    QString levelName() const;
    QString summary() const { return checkup().summary(); }
    int todoCount() const { return checkup().todoCount(); }
    QString firstProblemName() const;
    QVariantList readingsList() const;
    QString fixTitle() const;

    // Runs the suggested fix on the objects as they are now. True when the
    // fix is to show the This Mac page, which only the caller can do.
    Q_INVOKABLE bool runFix();

  public slots:
    void recompute();

  signals:
    void changed();

  private:
    Checkup::Facts facts() const;
    // What the views were last told.
    struct Shown {
        std::vector<Checkup::Reading> readings;
        QString summary;
        std::optional<Checkup::Fix> fix;
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const;

    ChargeSettings& settings_;
    LoginItem& loginItem_;
    Updates updates_;
    Shown shown_;
};

} // namespace app
