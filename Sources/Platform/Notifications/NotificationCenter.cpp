/*
 * Sends notification requests as asynchronous D-Bus calls to the desktop notification server and
 * reports only whether each got an answer without error. Both public methods go through call,
 * which starts the message with the configured timeout and hands the pending reply to a watcher
 * parented to this object.
 */
#include "Platform/Notifications/NotificationCenter.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>

namespace platform {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

NotificationCenter::NotificationCenter(QDBusConnection bus, std::chrono::milliseconds timeout,
                                       QObject* parent)
    : QObject(parent), bus_(std::move(bus)), timeout_(timeout) {}

void NotificationCenter::requestAuthorization(std::function<void(bool granted)> done) {
    // GetServerInformation serves only as a probe: any reply without error counts as granted, and
    // its contents are ignored.
    call(QStringLiteral("GetServerInformation"), {}, std::move(done));
}

// The 0u replaces no earlier notification, so each call shows a new one.
void NotificationCenter::add(const QString& title, const QString& body,
                             std::function<void(bool added)> done) {
    // No icon, actions, hints (sound, category) or expiry of our own.
    call(QStringLiteral("Notify"),
         {QStringLiteral("Tovrin"), 0u, QString(), title, body, QStringList(), QVariantMap(), -1},
         std::move(done));
}

void NotificationCenter::call(const QString& method, const QVariantList& arguments,
                              std::function<void(bool answered)> done) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, service, method);
    message.setArguments(arguments);
    // Finished later even when the bus is gone or the call failed at once.
    auto* watcher =
        new QDBusPendingCallWatcher(bus_.asyncCall(message, static_cast<int>(timeout_.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* w) {
                // deleteLater keeps the watcher alive until done returns; if this object is
                // destroyed first, its pending watchers go with it and done never runs.
                w->deleteLater();
                done(!w->isError());
            });
}

} // namespace platform
