/*
 * Sends the two state changes, expanded and selected, that a screen reader would otherwise not
 * hear about. Every accessibility event still goes first to the platform's accessibility. When
 * accessibility is active and a state-change event flags expanded or selected, a StateChanged
 * signal is also sent on the bridge's own bus connection. The signal's path ends in the node's
 * unique id.
 */
#include "App/Accessibility/AccessibleStates.hpp"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <private/qguiapplication_p.h>
#include <private/qspiaccessiblebridge_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace ui {

namespace {

QPlatformAccessibility* platformAccessibility() {
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

// An object on the bus as the bridge names one: its connection and path.
QDBusArgument reference(const QDBusConnection& bus, const QString& path) {
    QDBusArgument reference;
    reference.beginStructure();
    reference << bus.baseService() << QDBusObjectPath(path);
    reference.endStructure();
    return reference;
}

// The bridge's own event, from the bridge's own connection: a screen reader
// finds the object by the sender and the path.
void send(QAccessibleInterface* iface, const QString& state, bool on) {
    // Only Qt's bus bridge has the connection the reader listens to; with any other platform
    // accessibility, or a node already invalid, nothing is sent.
    auto* bridge = dynamic_cast<QSpiAccessibleBridge*>(platformAccessibility());
    if (!bridge || !iface || !iface->isValid()) return;
    const QDBusConnection bus = bridge->dBusConnection();
    if (!bus.isConnected()) return;
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(iface));
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    // Arguments in order: state name, 1 for on or 0 for off, 0, the node itself wrapped in a
    // variant, then the application root.
    signal << state << int(on) << 0 << QVariant::fromValue(QDBusVariant(QVariant::fromValue(reference(bus, path))))
           << QVariant::fromValue(reference(bus, QStringLiteral("/org/a11y/atspi/accessible/root")));
    bus.send(signal);
}

void relay(QAccessibleEvent* event) {
    // Forwarded first, for every event type, so events other than state changes still reach the
    // platform's accessibility.
    if (QPlatformAccessibility* platform = platformAccessibility()) platform->notifyAccessibilityUpdate(event);
    if (event->type() != QAccessible::StateChanged || !QAccessible::isActive()) return;
    const QAccessible::State changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    QAccessibleInterface* iface = event->accessibleInterface();
    if (!iface) return;
    // The event marks only which flags changed, so the current value is read from the node: a
    // disclosure that just closed sends "expanded" with 0.
    const QAccessible::State now = iface->state();
    if (changed.expanded) send(iface, QStringLiteral("expanded"), now.expanded);
    if (changed.selected) send(iface, QStringLiteral("selected"), now.selected);
}

} // namespace

void relayDroppedStates() {
    QAccessible::installUpdateHandler(relay);
}

} // namespace ui
