import QtQuick
import Tovrin.Bridge

// A labelled row with its help line under the label and its control at the
// trailing edge. `enabled` dims the label only; the caller disables the control.
Item {
    id: root
    property string label
    property string help
    property bool enabledLook: true
    default property alias control: slot.data

    implicitWidth: 18 + texts.implicitWidth + 14 + 8 + slot.implicitWidth + 18
    implicitHeight: Math.max(texts.implicitHeight, slot.implicitHeight) + 26
    width: parent ? parent.width : implicitWidth

    Column {
        id: texts
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - 36 - slot.width - 14
        spacing: 2
        PlainText {
            width: parent.width
            text: root.label
            font: Typeface.words(14, Font.DemiBold)
            color: root.enabledLook ? Ember.text : Ember.text3
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        PlainText {
            width: parent.width
            visible: root.help.length > 0
            text: root.help
            font: Typeface.words(12.5, Font.Normal)
            lineSpacing: 1.5
            color: Ember.text3
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Item {
        id: slot
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: children.length > 0 ? children[0].implicitWidth : 0
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
        width: implicitWidth
        height: implicitHeight
    }
}
