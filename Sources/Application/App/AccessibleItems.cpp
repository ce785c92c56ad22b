#include "App/AccessibleItems.hpp"

#include <QAccessible>
#include <QQuickItem>
#include <private/qaccessiblequickitem_p.h>
#include <private/qquickitem_p.h>

namespace ui {

namespace {

class AccessibleItem : public QAccessibleQuickItem {
  public:
    explicit AccessibleItem(QQuickItem* item) : QAccessibleQuickItem(item) {
        // A reader keeps the states it was told; tell it when this one changes.
        QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
            QAccessible::State changed;
            changed.disabled = true;
            QAccessibleStateChangeEvent event(item, changed);
            QAccessible::updateAccessibility(&event);
        });
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (!item()->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        return state;
    }

    void doAction(const QString& name) override {
        if (item()->isEnabled()) QAccessibleQuickItem::doAction(name);
    }

    void setCurrentValue(const QVariant& value) override {
        if (item()->isEnabled()) QAccessibleQuickItem::setCurrentValue(value);
    }
};

QAccessibleInterface* accessibleItem(const QString& className, QObject* object) {
    if (className != QLatin1String("QQuickItem")) return nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    // Qt Quick's own rule: only items that use the Accessible attached properties.
    if (!item || !QQuickItemPrivate::get(item)->isAccessible) return nullptr;
    return new AccessibleItem(item);
}

} // namespace

void installAccessibleItems() {
    // Asked before Qt Quick's own, which its library installed as it loaded:
    // the factory installed last is asked first.
    QAccessible::installFactory(accessibleItem);
}

} // namespace ui
