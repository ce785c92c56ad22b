#include "App/Accessibility/AccessibleActions.hpp"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>

namespace ui {

namespace {

// Where Qt's bridge publishes every node, on its own connection to the bus.
const auto busName = QStringLiteral("a11y");
const auto nodesPath = QStringLiteral("/org/a11y/atspi/accessible");

// Qt answers "done" to every action a node lists, though a disabled item's
// action does nothing; a reader would say it was pressed. This answers that
// one call itself and hands everything else to Qt's bridge.
class ActionAnswers : public QDBusVirtualObject {
  public:
    explicit ActionAnswers(QDBusVirtualObject* bridge) : QDBusVirtualObject(bridge), bridge_(bridge) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() == QLatin1String("org.a11y.atspi.Action") &&
            message.member() == QLatin1String("DoAction")) {
            // Qt names a node by its id, the path's last part.
            bool number = false;
            const QAccessible::Id id = message.path().section(u'/', -1).toUInt(&number);
            QAccessibleInterface* node = number ? QAccessible::accessibleInterface(id) : nullptr;
            if (node && node->isValid() && node->state().disabled)
                return connection.send(message.createReply(false));
        }
        return bridge_ && bridge_->handleMessage(message, connection);
    }

    QString introspect(const QString& path) const override {
        return bridge_ ? bridge_->introspect(path) : QString();
    }

  private:
    QPointer<QDBusVirtualObject> bridge_;
};

void takeOver() {
    QDBusConnection bus(busName);
    if (!bus.isConnected()) return;
    auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(nodesPath));
    if (!bridge || dynamic_cast<ActionAnswers*>(bridge)) return;
    bus.unregisterObject(nodesPath);
    if (!bus.registerVirtualObject(nodesPath, new ActionAnswers(bridge), QDBusConnection::SubPath))
        bus.registerVirtualObject(nodesPath, bridge, QDBusConnection::SubPath);
}

// Qt's bridge turns accessibility on and then publishes the tree, in one
// call: take over on the next turn of the loop.
class Activation : public QAccessible::ActivationObserver {
  public:
    void accessibilityActiveChanged(bool active) override {
        if (active) QMetaObject::invokeMethod(QCoreApplication::instance(), takeOver, Qt::QueuedConnection);
    }
};

} // namespace

void installAccessibleActions() {
    static Activation activation;
    QAccessible::installActivationObserver(&activation);
    if (QAccessible::isActive()) activation.accessibilityActiveChanged(true);
}

} // namespace ui
