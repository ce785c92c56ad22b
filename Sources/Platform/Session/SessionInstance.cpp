#include "SessionInstance.hpp"

#include "HandOverRule.hpp"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

using namespace std::chrono_literals;
using handover::Answer;
using handover::Call;
using handover::Next;

// For all of a start's calls together. A Tovrin that runs answers in
// milliseconds; one that does not within this is stopped or hung, and the bus's
// own 25 s a call only kept the person who started us waiting.
constexpr auto answerWithin = 2s;

const QString objectPath = QStringLiteral("/com/tovrin/Tovrin");
const QString interfaceName = QStringLiteral("com.tovrin.Tovrin.Instance");
const QString busName = QStringLiteral("org.freedesktop.DBus");
constexpr uint doNotQueue = 4;                     // RequestName's flag
constexpr uint primaryOwner = 1, alreadyOwner = 4; // and two of its replies

bool ownUser(QDBusConnectionInterface& bus, const QString& service) {
    const auto uid = bus.serviceUid(service);
    return uid.isValid() && uid.value() == ::getuid();
}

QDBusMessage busCall(const QString& method) {
    return QDBusMessage::createMethodCall(busName, QStringLiteral("/org/freedesktop/DBus"), busName, method);
}

// What a call came back with; a reply means `yes` or `no` as its caller reads it.
Answer answerOf(const QDBusMessage& reply, bool yes) {
    if (reply.type() == QDBusMessage::ReplyMessage) return yes ? Answer::yes : Answer::no;
    // Qt has no type of its own for the bus's answer about a name nobody holds.
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) return Answer::gone;
    switch (QDBusError(reply).type()) {
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return Answer::silent;
    case QDBusError::ServiceUnknown:
        return Answer::gone;
    case QDBusError::Disconnected:
        return Answer::noBus;
    default:
        return Answer::no;
    }
}

} // namespace

QDBusConnection SessionInstance::ownSessionBus() {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tovrin-instance"));
}

SessionInstance::SessionInstance(QString name, QDBusConnection bus)
    : name_(std::move(name)), bus_(std::move(bus)) {
    startingUp_.setObjectName(QStringLiteral("hand-over"));
}

SessionInstance::~SessionInstance() {
    startingUp_.quit();
    startingUp_.wait();
    if (!owned_) return;
    bus_.unregisterObject(objectPath);
    bus_.interface()->unregisterService(name_);
}

SessionInstance::Start SessionInstance::claim(const QStringList& arguments) {
    if (!bus_.isConnected()) return Start::alone;
    const QDeadlineTimer deadline(answerWithin);
    // Twice at most: a holder that ends between our calls leaves the name free.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto step = handover::next(Call::requestName, requestName(deadline));
        if (step == Next::ownerUser) step = handover::next(Call::ownerUser, ownerUser(deadline));
        if (step == Next::open) step = handover::next(Call::open, open(arguments, deadline));
        switch (step) {
        case Next::first:
            // The process now builds everything else before its event loop runs
            // (0.2 to 1 s measured, longer on a busy machine): a thread of ours
            // answers meanwhile. Calls already waiting for this thread move with us.
            startingUp_.start();
            moveToThread(&startingUp_);
            return Start::first;
        case Next::handedOver:
            return Start::handedOver;
        case Next::alone:
            return Start::alone;
        case Next::ownerSilent:
            std::fprintf(stderr,
                         "Tovrin: the running Tovrin (process %lld) does not answer; end it, or wait until "
                         "it does and start again\n",
                         static_cast<long long>(holder_));
            return Start::unanswered;
        case Next::busSilent:
            std::fprintf(stderr, "Tovrin: the session bus does not answer, so whether Tovrin already runs "
                                 "is unknown; start again once it does\n");
            return Start::unanswered;
        case Next::again:
            continue;
        case Next::beside:
        case Next::ownerUser:
        case Next::open:
            break;
        }
        break;
    }
    std::fprintf(stderr,
                 "Tovrin: %s is held on the session bus by a process that does not take the arguments\n",
                 qPrintable(name_));
    return Start::alone;
}

QDBusMessage SessionInstance::call(const QDBusMessage& message, const QDeadlineTimer& deadline) {
    const auto left = deadline.remainingTime();
    if (left <= 0) return message.createErrorReply(QDBusError::Timeout, QStringLiteral("out of time"));
    return bus_.call(message, QDBus::Block, static_cast<int>(left));
}

Answer SessionInstance::requestName(const QDeadlineTimer& deadline) {
    // The object is there before the name: a later start may call at once.
    if (!bus_.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)) return Answer::no;
    QDBusMessage request = busCall(QStringLiteral("RequestName"));
    request << name_ << doNotQueue;
    const QDBusMessage reply = call(request, deadline);
    const auto code = reply.arguments().value(0).toUInt();
    const auto answer = answerOf(reply, code == primaryOwner || code == alreadyOwner);
    owned_ = answer == Answer::yes;
    if (!owned_) bus_.unregisterObject(objectPath);
    return answer;
}

Answer SessionInstance::ownerUser(const QDeadlineTimer& deadline) {
    QDBusMessage request = busCall(QStringLiteral("GetConnectionCredentials"));
    request << name_;
    const QDBusMessage reply = call(request, deadline);
    const auto credentials = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    const auto uid = credentials.value(QStringLiteral("UnixUserID"));
    holder_ = credentials.value(QStringLiteral("ProcessID")).toLongLong();
    return answerOf(reply, uid.isValid() && uid.toUInt() == ::getuid());
}

Answer SessionInstance::open(const QStringList& arguments, const QDeadlineTimer& deadline) {
    QDBusMessage request =
        QDBusMessage::createMethodCall(name_, objectPath, interfaceName, QStringLiteral("Open"));
    request << arguments;
    return answerOf(call(request, deadline), true);
}

void SessionInstance::ready() {
    if (!startingUp_.isRunning()) return;
    // Pulled back by the thread that has us: calls that thread has not taken yet
    // move along, and this loop answers them.
    QThread* const here = QThread::currentThread();
    QMetaObject::invokeMethod(
        this, [this, here] { moveToThread(here); }, Qt::BlockingQueuedConnection);
    startingUp_.quit();
    startingUp_.wait();
    for (const auto& arguments : std::exchange(taken_, {}))
        emit opened(arguments);
}

void SessionInstance::Open(const QStringList& arguments) {
    // A caller that has left the bus counts as another user's too: a start that
    // gave up waiting for a stopped Tovrin has said it opens nothing, and that
    // stays true once this one goes on and finds its call.
    if (calledFromDBus() && !ownUser(*connection().interface(), message().service())) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Tovrin opens only for its own user"));
        return;
    }
    // Taken while starting up (only the start-up thread writes these, and `ready`
    // reads them once that thread has ended): the caller may end now.
    if (QThread::currentThread() == &startingUp_) {
        taken_.append(arguments);
        return;
    }
    emit opened(arguments);
}

} // namespace platform
