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
