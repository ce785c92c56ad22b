#include "App/Accessibility/AccessibleActions.hpp"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>

namespace ui {

namespace {

// Where Qt's bridge publishes every node, on its own connection to the bus.
const auto busName = QStringLiteral("a11y");
const auto nodesPath = QStringLiteral("/org/a11y/atspi/accessible");

// The node a call is for: Qt names each by its id, the path's last part.
QAccessibleInterface* nodeAt(const QString& path) {
    bool number = false;
    const QAccessible::Id id = path.section(u'/', -1).toUInt(&number);
    QAccessibleInterface* node = number ? QAccessible::accessibleInterface(id) : nullptr;
    return node && node->isValid() ? node : nullptr;
}

// {"valuetext": text} as the bus's a{ss}.
QDBusArgument valueTextAttribute(const QString& text) {
    QDBusArgument attributes;
    attributes.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    attributes.beginMapEntry();
    attributes << QStringLiteral("valuetext") << text;
    attributes.endMapEntry();
    attributes.endMap();
    return attributes;
}

// Two calls are answered here, everything else by Qt's bridge. Qt answers
// "done" to every action a node lists, though a disabled item's action does
// nothing; a reader would say it was pressed. And a reader says a value in
// the words of the attribute "valuetext" ("80%") before the bare number, but
// Qt 6.4 gives no node any attribute: an object with a `valueText` property
// answers it. A reader asks again at each value change, so nothing more is sent.
class OwnAnswers : public QDBusVirtualObject {
  public:
    explicit OwnAnswers(QDBusVirtualObject* bridge) : QDBusVirtualObject(bridge), bridge_(bridge) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() == QLatin1String("org.a11y.atspi.Action") &&
            message.member() == QLatin1String("DoAction")) {
            QAccessibleInterface* node = nodeAt(message.path());
            if (node && node->state().disabled) return connection.send(message.createReply(false));
        }
        if (message.interface() == QLatin1String("org.a11y.atspi.Accessible") &&
            message.member() == QLatin1String("GetAttributes")) {
            QAccessibleInterface* node = nodeAt(message.path());
            const QString text =
                node && node->object() ? node->object()->property("valueText").toString() : QString();
            if (!text.isEmpty())
                return connection.send(message.createReply(QVariant::fromValue(valueTextAttribute(text))));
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
    if (!bridge || dynamic_cast<OwnAnswers*>(bridge)) return;
    bus.unregisterObject(nodesPath);
    if (!bus.registerVirtualObject(nodesPath, new OwnAnswers(bridge), QDBusConnection::SubPath))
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
