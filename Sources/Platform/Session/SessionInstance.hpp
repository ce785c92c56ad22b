#pragma once

#include "HandOverRule.hpp"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

namespace platform {

// One application per user session: the first start owns a name on the
// session bus, and a later one hands its arguments to it there instead of
// running beside it. The session bus is the session's own: its daemon lets in
// only the user it runs for, so the name's owner is this user in this session;
// the owner's user is looked at all the same, both ways, for a bus set up
// otherwise. A running one that does not answer within two seconds is taken
// for stopped or hung, never for absent: the later start ends rather than run
// as a second one. A first one takes later starts' arguments from the moment it
// owns the name, while it still builds its models and windows, and hands them
// on once it is `ready`: its start-up never counts against a later start's two
// seconds.
class SessionInstance : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.tovrin.Tovrin.Instance")
  public:
    // A connection of the instance's own to the session bus. Qt's shared one,
    // opened on the main thread, delivers nothing before that thread's event
    // loop runs, that is before the start-up a later start must not wait on ends.
    static QDBusConnection ownSessionBus();

    enum class Start {
        first,      // this process owns the name; later starts' arguments arrive as `opened`
        handedOver, // the running one took the arguments: this process has nothing left to do
        alone,      // no bus, or a holder that is not a Tovrin of ours: run as if there were no other
        unanswered, // the running one or the bus does not answer (said on stderr): start nothing
    };

    // Without a parent: a first one moves itself to a thread of its own until `ready`.
    explicit SessionInstance(QString name, QDBusConnection bus = ownSessionBus());
    // Lets go of the name, so that a start while this process ends is a first one.
    ~SessionInstance() override;

    // `arguments` as the process has them, the program path first.
    Start claim(const QStringList& arguments);
    // Once `opened` is connected and the calling thread's event loop is about to
    // run: the arguments taken until now come out as `opened`, and from now on a
    // later start is answered by that loop, so that a hung one is seen as such.
    void ready();

  signals:
    void opened(const QStringList& arguments);

  public slots:
    // Called over the bus by a later start.
    Q_SCRIPTABLE void Open(const QStringList& arguments);

  private:
    // Each call gets what is left of the start's one deadline.
    QDBusMessage call(const QDBusMessage& message, const QDeadlineTimer& deadline);
    handover::Answer requestName(const QDeadlineTimer& deadline);
    handover::Answer ownerUser(const QDeadlineTimer& deadline); // and keeps the holder's process
    handover::Answer open(const QStringList& arguments, const QDeadlineTimer& deadline);

    QString name_;
    QDBusConnection bus_;
    bool owned_ = false;
    qint64 holder_ = 0;
    // From a first claim until `ready`: where later starts are answered, and what they handed.
    QThread startingUp_;
    QList<QStringList> taken_;
};

} // namespace platform
