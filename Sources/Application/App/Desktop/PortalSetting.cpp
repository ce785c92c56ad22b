/*
 * Follows one portal setting on the session bus. The constructor subscribes to SettingChanged,
 * then sends an asynchronous Read. Both the reply and a matching change emit read with the value
 * unwrapped from its D-Bus variants. Without a session bus nothing is connected and read never
 * fires.
 */
#include "App/Desktop/PortalSetting.hpp"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");
constexpr int timeoutMs = 2000; // an answer later than that is no portal worth waiting for

// Read wraps the value in a variant of a variant; SettingChanged in one.
QVariant unwrap(QVariant value) {
    // Peels nested QDBusVariant layers. A value still in marshalled QDBusArgument form is streamed
    // into a QDBusVariant and unwrapped again, since it may hide further layers.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        QDBusVariant inner;
        value.value<QDBusArgument>() >> inner;
        value = unwrap(inner.variant());
    }
    return value;
}

} // namespace

PortalSetting::PortalSetting(QString group, QString key, QObject* parent)
    : QObject(parent), group_(std::move(group)), key_(std::move(key)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.connect(portal, path, settings, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage request = QDBusMessage::createMethodCall(portal, path, settings, QStringLiteral("Read"));
    request << group_ << key_;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(request, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        // The watcher is parented to this but released after its single reply.
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        // Error replies, timeouts and replies without arguments emit nothing.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            emit read(unwrap(reply.arguments().first()));
    });
}

void PortalSetting::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    // The signal is subscribed for every setting; only the watched group and key pass this test.
    if (group == group_ && key == key_) emit read(unwrap(value.variant()));
}
