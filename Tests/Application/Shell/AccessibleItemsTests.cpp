#include "App/Accessibility/AccessibleItems.hpp"
#include "OwnProcess.hpp"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The watches that relay an item's value changes to a reader: its own, not its children's.
qsizetype valueWatches(const QObject& item) {
    const auto children = item.findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly);
    return std::count_if(children.begin(), children.end(), [](const QObject* child) {
        return QByteArray(child->metaObject()->className()).endsWith("ValueWatch");
    });
}

} // namespace

// A slider that holds another: each has its value watched, whichever of the
// two a reader met first. (Offscreen no reader listens and no event is sent:
// the watch itself is what can be seen here.)
TEST(AccessibleItems, EachSliderWatchesItsOwnValue) {
    if (tovrin::test::ranInOwnProcess()) return;
    int argc = 1;
    char name[] = "shell-tests";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    ui::installAccessibleItems();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        Item {
            property real value: 1
            Accessible.role: Accessible.Slider
            Item {
                objectName: "inner"
                property real value: 1
                Accessible.role: Accessible.Slider
            }
        })",
                      QUrl());
    const std::unique_ptr<QObject> outer(component.create());
    ASSERT_TRUE(outer) << component.errorString().toStdString();
    auto* inner = outer->findChild<QQuickItem*>(QStringLiteral("inner"));
    ASSERT_TRUE(inner);
    ASSERT_TRUE(QAccessible::queryAccessibleInterface(inner));
    ASSERT_TRUE(QAccessible::queryAccessibleInterface(outer.get()));
    EXPECT_EQ(valueWatches(*inner), 1);
    EXPECT_EQ(valueWatches(*outer), 1) << "the inner slider's watch is not the outer one's";
}

// A disclosure (an item with an `expanded` property) reads as expandable, and
// expanded as the property says, whichever way it last went.
TEST(AccessibleItems, ADisclosureSaysWhetherItIsExpanded) {
    if (tovrin::test::ranInOwnProcess()) return;
    int argc = 1;
    char name[] = "shell-tests";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    ui::installAccessibleItems();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        Item {
            property bool expanded: false
            Accessible.role: Accessible.Button
            Accessible.name: "Troubleshooting"
        })",
                      QUrl());
    const std::unique_ptr<QObject> header(component.create());
    ASSERT_TRUE(header) << component.errorString().toStdString();
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(header.get());
    ASSERT_TRUE(read);
    for (const bool open : {false, true, false}) {
        header->setProperty("expanded", open);
        EXPECT_TRUE(read->state().expandable) << open;
        EXPECT_EQ(bool(read->state().expanded), open);
    }
}
