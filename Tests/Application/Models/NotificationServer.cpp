/*
 * Gives tests a private D-Bus session bus and a desktop notification server on it. PrivateBus
 * writes a bus configuration under the test's system root, starts dbus-daemon with it, and reads
 * the address the daemon prints. It hands out named connections that its destructor closes.
 * NotificationServer exports its slots at the notifications path, counts GetServerInformation
 * calls, and records every Notify. According to its authorization and adding fields, it lets a
 * call be answered normally, answers it with an error, or holds the prepared reply until release
 * sends it on the connection kept by serve.
 */
#include "NotificationServer.hpp"

#include "QtLoop.hpp"

#include <fstream>

namespace fs = std::filesystem;

PrivateBus::PrivateBus() {
    // The configuration is a session bus listening on a Unix socket directory in the system root,
    // with EXTERNAL authentication and a policy that allows any send, receive and name ownership.
    const fs::path config = tovrin::test::systemRoot() / "session-bus.conf";
    std::ofstream(config) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" << tovrin::test::systemRoot().string()
                          << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
    // --nofork keeps the daemon as this child process; --print-address makes it write its address
    // to stdout, ending in a newline.
    daemon_ = std::make_unique<tovrin::test::Process>(
        "/usr/bin/dbus-daemon",
        std::vector<std::string>{"--config-file=" + config.string(), "--nofork", "--print-address"});
    // If the daemon did not start, address_ stays empty and running() reports false.
    if (!daemon_->started()) return;
    // The address comes once it listens; its socket file appears earlier, at
    // bind, when a connection is still refused.
    std::string printed;
    // Polls stdout until a full line has arrived or the daemon has exited, for at most 10 s.
    QtLoop::waitUntil(
        [&] {
            printed = daemon_->out();
            return printed.ends_with('\n') || daemon_->wait(std::chrono::milliseconds(0));
        },
        std::chrono::seconds(10));
    // A partial line or no output leaves the address empty.
    if (printed.ends_with('\n'))
        address_ = QString::fromStdString(printed).trimmed();
}

PrivateBus::~PrivateBus() {
    for (const auto& name : names_)
        QDBusConnection::disconnectFromBus(name);
}

// The name is remembered so the destructor can disconnect it.
QDBusConnection PrivateBus::connect(const QString& name) {
    names_.append(name);
    return QDBusConnection::connectToBus(address_, name);
}

// Keeps a copy of the connection for release. The && skips registering the service name when the
// object could not be registered.
bool NotificationServer::serve(QDBusConnection bus) {
    bus_ = std::make_unique<QDBusConnection>(bus);
    return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                              QDBusConnection::ExportAllSlots) &&
           bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

// For atOnce nothing is done, and the slot's return value becomes the reply. sendErrorReply makes
// the return value ignored. A delayed reply suppresses the automatic answer and keeps the prebuilt
// reply until release.
void NotificationServer::answer(Answer how, const QDBusMessage& reply) {
    if (how == Answer::error) sendErrorReply(QDBusError::Failed, QStringLiteral("refused by the test"));
    if (how == Answer::held) {
        setDelayedReply(true);
        held_.append(reply);
    }
}

QString NotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
    // Counted on every call, including ones answered with an error or held.
    ++authorizationCalls;
    const QString name = QStringLiteral("recorder");
    vendor = QStringLiteral("Tovrin tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    // The reply carries the name and the three out values, in the order the client reads them.
    answer(authorization, message().createReply(QVariantList{name, vendor, version, specVersion}));
    return name;
}

uint NotificationServer::Notify(const QString& app, uint, const QString&, const QString& title,
                                const QString& body, const QStringList& actions, const QVariantMap& hints,
                                int expiry) {
    notes.append({app, title, body, actions, hints, expiry});
    // The id is the note's 1-based position: the first Notify returns 1.
    const uint id = static_cast<uint>(notes.size());
    answer(adding, message().createReply(QVariant::fromValue(id)));
    return id;
}

void NotificationServer::release() {
    // Held replies are sent on the connection stored by serve, so serve must have run before
    // release.
    for (const auto& reply : held_)
        bus_->send(reply);
    held_.clear();
}
