#include "SessionInstance.hpp"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <cstdio>
#include <unistd.h>

namespace platform {
namespace {

const QString objectPath = QStringLiteral("/com/tovrin/Tovrin");
const QString interfaceName = QStringLiteral("com.tovrin.Tovrin.Instance");

bool ownUser(QDBusConnectionInterface& bus, const QString& service) {
    const auto uid = bus.serviceUid(service);
    return uid.isValid() && uid.value() == ::getuid();
}

} // namespace

SessionInstance::SessionInstance(QString name, QDBusConnection bus, QObject* parent)
    : QObject(parent), name_(std::move(name)), bus_(std::move(bus)) {}

SessionInstance::~SessionInstance() {
    if (!owned_) return;
    bus_.unregisterObject(objectPath);
    bus_.interface()->unregisterService(name_);
}

SessionInstance::Start SessionInstance::claim(const QStringList& arguments) {
    if (!bus_.isConnected() || !bus_.interface()) return Start::alone;
    // Twice at most: an owner that ends between our two calls leaves the name free.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (own()) return Start::first;
        if (handOver(arguments)) return Start::handedOver;
    }
    std::fprintf(stderr,
                 "Tovrin: %s is held on the session bus by a process that does not take the arguments\n",
                 qPrintable(name_));
    return Start::alone;
}

bool SessionInstance::own() {
    // The object is there before the name: a later start may call at once.
    if (!bus_.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)) return false;
    const auto reply = bus_.interface()->registerService(name_, QDBusConnectionInterface::DontQueueService,
                                                         QDBusConnectionInterface::DontAllowReplacement);
    owned_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!owned_) bus_.unregisterObject(objectPath);
    return owned_;
}

bool SessionInstance::handOver(const QStringList& arguments) {
    if (!ownUser(*bus_.interface(), name_)) return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(name_, objectPath, interfaceName, QStringLiteral("Open"));
    call << arguments;
    return bus_.call(call).type() == QDBusMessage::ReplyMessage;
}

void SessionInstance::Open(const QStringList& arguments) {
    if (calledFromDBus() && !ownUser(*connection().interface(), message().service())) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Tovrin opens only for its own user"));
        return;
    }
    emit opened(arguments);
}

} // namespace platform
