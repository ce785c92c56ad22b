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
#include <optional>

namespace {

// The watches that relay an item's value changes to a reader: its own, not its children's.
qsizetype valueWatches(const QObject& item) {
    const auto children = item.findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly);
    return std::count_if(children.begin(), children.end(), [](const QObject* child) {
        return QByteArray(child->metaObject()->className()).endsWith("ValueWatch");
    });
}

} // namespace

// One QML item, made from `qml` with the application's accessible items, in a
// Qt application the test makes on its first item (after it knows it is to go on).
class AccessibleItemsTest : public ::testing::Test {
  protected:
    std::unique_ptr<QObject> make(const char* qml) {
        if (!application_) {
            application_.emplace(argc_, argv_);
            ui::installAccessibleItems();
            engine_.emplace();
        }
        QQmlComponent component(&*engine_);
        component.setData(qml, QUrl());
        std::unique_ptr<QObject> item(component.create());
        EXPECT_TRUE(item) << component.errorString().toStdString();
        return item;
    }

  private:
    int argc_ = 1;
    char name_[12] = "shell-tests";
    char* argv_[2] = {name_, nullptr};
    std::optional<QGuiApplication> application_;
    std::optional<QQmlEngine> engine_;
};

// A slider that holds another: each has its value watched, whichever of the
// two a reader met first. (Offscreen no reader listens and no event is sent:
// the watch itself is what can be seen here.)
TEST_F(AccessibleItemsTest, EachSliderWatchesItsOwnValue) {
    if (tovrin::test::ranInOwnProcess()) return;
    const auto outer = make(R"(
        import QtQuick
        Item {
            property real value: 1
            Accessible.role: Accessible.Slider
            Item {
                objectName: "inner"
                property real value: 1
                Accessible.role: Accessible.Slider
            }
        })");
    ASSERT_TRUE(outer);
    auto* inner = outer->findChild<QQuickItem*>(QStringLiteral("inner"));
    ASSERT_TRUE(inner);
    ASSERT_TRUE(QAccessible::queryAccessibleInterface(inner));
    ASSERT_TRUE(QAccessible::queryAccessibleInterface(outer.get()));
    EXPECT_EQ(valueWatches(*inner), 1);
    EXPECT_EQ(valueWatches(*outer), 1) << "the inner slider's watch is not the outer one's";
}

// A disclosure (an item with an `expanded` property) reads as expandable, and
// expanded as the property says, whichever way it last went.
TEST_F(AccessibleItemsTest, ADisclosureSaysWhetherItIsExpanded) {
    if (tovrin::test::ranInOwnProcess()) return;
    const auto header = make(R"(
        import QtQuick
        Item {
            property bool expanded: false
            Accessible.role: Accessible.Button
            Accessible.name: "Troubleshooting"
        })");
    ASSERT_TRUE(header);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(header.get());
    ASSERT_TRUE(read);
    for (const bool open : {false, true, false}) {
        header->setProperty("expanded", open);
        EXPECT_TRUE(read->state().expandable) << open;
        EXPECT_EQ(bool(read->state().expanded), open);
    }
}
