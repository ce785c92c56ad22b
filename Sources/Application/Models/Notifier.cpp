/*
 * Posts each of three one-time notifications through the notification center, asking for
 * authorization first and storing a user-defaults flag once a post was accepted. Each Once pairs a
 * defaults key with an in-flight mark. postOnce reaches it through a member pointer, so one pair
 * of callbacks serves all three. The callbacks hold a QPointer, so a notifier destroyed before the
 * center answers is left untouched.
 */
#include "Models/Notifier.hpp"

#include "Models/UserDefaults.hpp"
#include "Platform/Notifications/NotificationCenter.hpp"

#include <QCoreApplication>
#include <QPointer>

namespace app {
namespace {

QString text(const char* english) {
    return QCoreApplication::translate("Notifier", english);
}

bool flagged(const char* flag) {
    return userDefaults()->value(QLatin1String(flag), false).toBool();
}

void setFlag(const char* flag, bool on) {
    storeDefault(QLatin1String(flag), on);
}

} // namespace

Notifier::Notifier(platform::NotificationCenter& center, System system, QObject* parent)
    : QObject(parent), center_(center), system_(system) {}

void Notifier::postOnce(Once Notifier::*once, const QString& title, const QString& body,
                        std::function<bool()> stillWanted) {
    // Skipped while a request is pending or once the flag is stored; the in-flight mark clears on
    // refusal and after the add callback, whatever its outcome.
    if ((this->*once).posting || flagged((this->*once).flag)) return;
    (this->*once).posting = true;
    // Asked each time: a refusal sets no flag, so the next call asks again.
    center_.requestAuthorization([self = QPointer(this), once, title, body, stillWanted](bool granted) {
        if (!self) return;
        if (!granted) {
            (self->*once).posting = false;
            return;
        }
        self->center_.add(title, body, [self, once, stillWanted](bool added) {
            if (!self) return;
            // A failed add, or a condition that went away meanwhile, stores no flag, so a later
            // call may post again.
            if (added && stillWanted()) setFlag((self->*once).flag, true);
            (self->*once).posting = false;
        });
    });
}

void Notifier::limitState(std::optional<bool> working) {
    // An unverified state neither re-arms nor posts.
    if (!working) return;
    if (*working) {
        // For example, a post captures arming 3, then a verified limit makes the count 4, so that
        // post's callback finds 4 ≠ 3 and stores no flag.
        ++limitArmings_;
        setFlag(limit_.flag, false);
        return;
    }
    const int arming = limitArmings_;
    postOnce(
        &Notifier::limit_, text("Tovrin isn’t holding the charge"),
        text(
            "The charge limit is set, but this Mac keeps charging anyway. Your battery isn’t being protected "
            "right now. Open Tovrin to see what it found."),
        [this, arming] { return limitArmings_ == arming; });
}

void Notifier::systemLocked(bool locked) {
    // A pretended version is a developer's test run, not news for the user.
    if (!locked || system_.pretended) return;
    const QString major = QString::number(system_.macOSMajor);
    postOnce(&Notifier::locked_, text("Tovrin can’t hold your limit on macOS %1").arg(major),
             text("macOS %1 changed the way charging is controlled, and Tovrin can’t follow yet: your "
                  "battery charges "
                  "as it would without Tovrin. Open Tovrin to see what you can do in the meantime.")
                 .arg(major));
}

void Notifier::historyReady(const QString& summary) {
    postOnce(&Notifier::history_, text("Your battery journal is ready"),
             text("Twenty-four hours of readings: the last-24-hours curve is now complete. %1").arg(summary));
}

} // namespace app
