import QtQuick
import Tovrin.Bridge
import "../kit"

// A card-like row: symbol, label over its help line, and the control at the right.
Item {
    id: root
    property string icon
    property string label
    property string help
    default property alias control: controlHolder.data

    implicitHeight: Math.max(texts.implicitHeight, controlHolder.childrenRect.height) + 24

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Ember.card
        border.width: 1
        border.color: Ember.hair
    }
    Symbol {
        x: 15 + (20 - width) / 2
        anchors.verticalCenter: parent.verticalCenter
        name: root.icon
        size: 14
        color: Ember.text3
        Accessible.ignored: true
    }
    Column {
        id: texts
        x: 15 + 20 + 13
        anchors.verticalCenter: parent.verticalCenter
        width: controlHolder.x - 8 - x
        spacing: 3
        PlainText {
            width: parent.width
            text: root.label
            font: Typeface.system(13.5, Font.Normal)
            color: Ember.text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        PlainText {
            objectName: "toggleHelp"
            width: parent.width
            text: root.help
            font: Typeface.system(11.5, Font.Normal)
            lineSpacing: 1.5
            color: Ember.text3
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Item {
        id: controlHolder
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
