#pragma once

#include "MacSimFixture.hpp"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>

// A private session bus (a dbus-daemon of the test's own) and a desktop
// notification server on it that records what it is asked and answers as the
// test says: at once, with an error, or only when released.
class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus(); // closes the connections, then the bus goes
    bool running() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }
    // A connection of its own to the bus, under `name`.
    QDBusConnection connect(const QString& name);

  private:
    std::unique_ptr<tovrin::test::Process> daemon_;
    QString address_;
    QStringList names_;
};

class NotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    enum class Answer { atOnce, error, held };
    struct Note {
        QString app;
        QString title;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expiry = 0;
    };

    // Takes the server's name on `bus`.
    bool serve(QDBusConnection bus);

    Answer authorization = Answer::atOnce; // how GetServerInformation is answered
    Answer adding = Answer::atOnce;        // how Notify is answered
    int authorizationCalls = 0;
    QList<Note> notes;

    // Answers every held call as it would have at once.
    void release();

  public slots:
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& title,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expiry);
    // Answered after every call the client sent before it.
    void Ping() {}

  private:
    // Answers the call in progress as `how` says; `reply` is kept for a held one.
    void answer(Answer how, const QDBusMessage& reply);
    std::unique_ptr<QDBusConnection> bus_;
    QList<QDBusMessage> held_;
};
