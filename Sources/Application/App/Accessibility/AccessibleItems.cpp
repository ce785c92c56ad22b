#include "App/Accessibility/AccessibleItems.hpp"

#include "App/Accessibility/AccessibleActions.hpp"
#include "App/Accessibility/AccessibleStates.hpp"
#include "Logic/Kit/Spoken.hpp"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <cmath>
#include <optional>
#include <private/qaccessiblequickitem_p.h>
#include <private/qaccessiblequickview_p.h>
#include <private/qquickaccessibleattached_p.h>
#include <private/qquickitem_p.h>

namespace ui {

namespace {

// The items a screen reader finds under an item: those that speak for
// themselves, and what lies under the silent ones. An item that is not
// visible (hidden, or drawn at no opacity, which Qt calls invisible too) is
// not there, nor anything under it: a hidden button is no button.
void collectShown(QQuickItem* item, QList<QQuickItem*>& found) {
    for (QQuickItem* child : item->childItems()) {
        if (!child->isVisible() || qFuzzyIsNull(child->opacity())) continue;
        if (QQuickItemPrivate::get(child)->isAccessible)
            found.append(child);
        else
            collectShown(child, found);
    }
}

QList<QQuickItem*> shownChildren(QQuickItem* item) {
    QList<QQuickItem*> found;
    if (item) collectShown(item, found);
    return found;
}

QAccessibleInterface* childOf(QQuickItem* parent, int index) {
    const auto children = shownChildren(parent);
    if (index < 0 || index >= children.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int indexIn(QQuickItem* parent, const QAccessibleInterface* child) {
    return child ? shownChildren(parent).indexOf(qobject_cast<QQuickItem*>(child->object())) : -1;
}

// The topmost shown node at a point of the screen, the deepest one first.
QAccessibleInterface* shownAt(QQuickItem* parent, int x, int y) {
    const auto children = shownChildren(parent);
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QAccessibleInterface* child = QAccessible::queryAccessibleInterface(*it);
        if (!child) continue;
        if (QAccessibleInterface* deeper = child->childAt(x, y)) return deeper;
        if (child->rect().contains(x, y)) return child;
    }
    return nullptr;
}

// Relays a QML property's change signal; QAccessibleQuickItem is no QObject.
class ValueWatch : public QObject {
    Q_OBJECT
  public:
    explicit ValueWatch(QQuickItem* item) : QObject(item), item_(item) {}

  public slots:
    void changed() {
        // Only what a reader reads a value of: a row whose `value` is its text sends nothing.
        // Nor what is hidden: a reader that looks at it then finds no place on the screen,
        // keeps that, and never says the bar's percentages once it shows.
        if (!item_->isVisible()) return;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item_);
        if (!iface || !iface->valueInterface()) return;
        QAccessibleValueChangeEvent event(item_, item_->property("value"));
        QAccessible::updateAccessibility(&event);
    }

  private:
    QQuickItem* item_;
};

// Tells a reader that a disclosure opened or closed.
class ExpandedWatch : public QObject {
    Q_OBJECT
  public:
    explicit ExpandedWatch(QQuickItem* item) : QObject(item), item_(item) {}

  public slots:
    void changed() {
        QAccessible::State changed;
        changed.expanded = true;
        QAccessibleStateChangeEvent event(item_, changed);
        QAccessible::updateAccessibility(&event);
    }

  private:
    QQuickItem* item_;
};

// An item with an `expanded` property is a disclosure: expandable, and
// expanded as the property says, which QML cannot say in Qt 6.4.
std::optional<bool> expandedOf(const QQuickItem* item) {
    const QVariant expanded = item->property("expanded");
    if (expanded.typeId() != QMetaType::Bool) return std::nullopt;
    return expanded.toBool();
}

// A slider or a progress bar, the roles whose value a reader reads here,
// takes its Value interface from its item: `value`, `from`, `to` and
// `stepSize`, and a value set by a reader goes to the item's
// accessibleSetValue(value), which takes it as the item's own steps do.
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
        const QMetaObject* meta = item->metaObject();
        const int value = meta->indexOfProperty("value");
        // Its own watch only: a slider inside this one keeps another.
        if (value >= 0 && meta->property(value).hasNotifySignal() &&
            !item->findChild<ValueWatch*>(QString(), Qt::FindDirectChildrenOnly)) {
            auto* watch = new ValueWatch(item);
            QObject::connect(item, meta->property(value).notifySignal(), watch,
                             watch->metaObject()->method(watch->metaObject()->indexOfSlot("changed()")));
        }
        const int expanded = meta->indexOfProperty("expanded");
        if (expandedOf(item) && meta->property(expanded).hasNotifySignal() &&
            !item->findChild<ExpandedWatch*>(QString(), Qt::FindDirectChildrenOnly)) {
            auto* watch = new ExpandedWatch(item);
            QObject::connect(item, meta->property(expanded).notifySignal(), watch,
                             watch->metaObject()->method(watch->metaObject()->indexOfSlot("changed()")));
        }
    }

    // The role its QML gives, over a Qt Quick control's own: a menu's item may be a choice of a set.
    QAccessible::Role role() const override {
        if (auto* attached = qobject_cast<QQuickAccessibleAttached*>(
                qmlAttachedPropertiesObject<QQuickAccessibleAttached>(item(), false)))
            if (attached->role() != QAccessible::NoRole) return attached->role();
        return QAccessibleQuickItem::role();
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (!item()->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        // Expanded or not, as GTK says it: a reader that also met "collapsed"
        // would keep it, told of "expanded" alone.
        if (const auto expanded = expandedOf(item())) {
            state.expandable = true;
            state.expanded = *expanded;
        }
        return state;
    }

    // Said in words where the screen shows a symbol for them.
    QString text(QAccessible::Text kind) const override {
        const QString text = QAccessibleQuickItem::text(kind);
        return kind == QAccessible::Name || kind == QAccessible::Description ? app::spoken(text) : text;
    }

    QAccessibleInterface* child(int index) const override { return childOf(item(), index); }
    int childCount() const override { return int(shownChildren(item()).size()); }
    int indexOfChild(const QAccessibleInterface* child) const override { return indexIn(item(), child); }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (item()->clip() && !rect().contains(x, y)) return nullptr;
        return shownAt(item(), x, y);
    }

    // Qt lists a role's actions and then each handler's again: once each.
    QStringList actionNames() const override {
        QStringList names = QAccessibleQuickItem::actionNames();
        names.removeDuplicates();
        return names;
    }

    void doAction(const QString& name) override {
        if (item()->isEnabled()) QAccessibleQuickItem::doAction(name);
    }

    // A progress bar reads its value as a slider does; Qt 6.4 gives it no Value interface.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface && role() == QAccessible::ProgressBar)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleQuickItem::interface_cast(type);
    }

    QVariant currentValue() const override { return item()->property("value"); }
    QVariant minimumValue() const override { return item()->property("from"); }
    QVariant maximumValue() const override { return item()->property("to"); }
    QVariant minimumStepSize() const override { return item()->property("stepSize"); }

    void setCurrentValue(const QVariant& value) override {
        bool number = false;
        const double wanted = value.toDouble(&number);
        if (!number || !std::isfinite(wanted) || !item()->isEnabled()) return;
        QMetaObject::invokeMethod(item(), "accessibleSetValue", Q_ARG(QVariant, wanted));
    }
};

// A window reads its content by the same rule, and is named even untitled
// (the dropped panel): after the application. A dialog window says it is one.
class AccessibleWindow : public QAccessibleQuickWindow {
  public:
    explicit AccessibleWindow(QQuickWindow* window) : QAccessibleQuickWindow(window) {}

    QAccessible::Role role() const override {
        return static_cast<QQuickWindow*>(object())->type() == Qt::Dialog ? QAccessible::Dialog
                                                                          : QAccessibleQuickWindow::role();
    }

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleQuickWindow::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) text = QGuiApplication::applicationDisplayName();
        return kind == QAccessible::Name || kind == QAccessible::Description ? app::spoken(text) : text;
    }

    QAccessibleInterface* child(int index) const override { return childOf(content(), index); }
    int childCount() const override { return int(shownChildren(content()).size()); }
    int indexOfChild(const QAccessibleInterface* child) const override { return indexIn(content(), child); }
    QAccessibleInterface* childAt(int x, int y) const override { return shownAt(content(), x, y); }

  private:
    QQuickItem* content() const { return static_cast<QQuickWindow*>(object())->contentItem(); }
};

QAccessibleInterface* accessibleItem(const QString& className, QObject* object) {
    if (className == QLatin1String("QQuickWindow")) {
        auto* window = qobject_cast<QQuickWindow*>(object);
        return window ? new AccessibleWindow(window) : nullptr;
    }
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
    installAccessibleActions();
    relayDroppedStates();
}

} // namespace ui

#include "AccessibleItems.moc"
