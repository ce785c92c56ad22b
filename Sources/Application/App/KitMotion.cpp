/*
 * Follows the desktop's animation setting through the settings portal on the session bus. The
 * constructor subscribes to SettingChanged and sends one asynchronous Read; both the reply and
 * each matching signal pass the unwrapped value to take. take keeps only boolean values, stores
 * their inverse as reduced_, and emits reducedChanged only when the value really changes. Without
 * a connected session bus nothing is sent and reduced_ stays false.
 */
#include "App/KitMotion.hpp"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");
const QString space = QStringLiteral("org.gnome.desktop.interface");
const QString key = QStringLiteral("enable-animations");
constexpr int timeoutMs = 2000; // an answer later than that is no portal worth waiting for

// The portal's Read wraps the value in a variant of a variant.
QVariant unwrap(QVariant value) {
    // Peels off each QDBusVariant layer; a value still in wire form as a QDBusArgument is then
    // read out as one more variant.
    while (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    if (value.canConvert<QDBusArgument>()) {
        QDBusVariant inner;
        value.value<QDBusArgument>() >> inner;
        value = inner.variant();
    }
    return value;
}

} // namespace

KitMotion::KitMotion(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.connect(portal, path, settings, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(portal, path, settings, QStringLiteral("Read"));
    read << space << key;
    // The watcher is parented to this object, so it goes with it if no answer comes; once finished
    // it deletes itself.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusMessage reply = w->reply();
        // An error reply, a timeout among them, leaves reduced_ as it was.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            take(unwrap(reply.arguments().first()));
        w->deleteLater();
    });
}

void KitMotion::settingChanged(const QString& changedSpace, const QString& changedKey,
                               const QDBusVariant& value) {
    // The signal comes for every portal setting; only this key in this namespace counts.
    if (changedSpace == space && changedKey == key) take(unwrap(value.variant()));
}

void KitMotion::take(const QVariant& enabled) {
    // Anything but a bool, such as a missing or differently typed value, is ignored and the last
    // known state kept.
    if (enabled.typeId() != QMetaType::Bool) return;
    const bool reduced = !enabled.toBool();
    if (reduced == reduced_) return;
    reduced_ = reduced;
    emit reducedChanged();
}
