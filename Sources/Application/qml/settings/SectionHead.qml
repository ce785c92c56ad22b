import QtQuick
import Tovrin.Bridge
import "../kit"

// A group's title, and whatever the group shows at the trailing end.
Item {
    id: root
    property string title
    default property alias trailing: slot.data

    implicitWidth: 4 + label.implicitWidth + 8 + slot.width + 4
    implicitHeight: Math.max(label.implicitHeight, slot.height)

    PlainText {
        id: label
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, root.width - 8 - 8 - slot.width)
        elide: Text.ElideRight
        text: root.title
        font: Typeface.words(13, Font.DemiBold)
        color: Ember.text2
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Item {
        id: slot
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
