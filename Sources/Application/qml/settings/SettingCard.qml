import QtQuick
import Tovrin.Bridge
import "../kit"

// One setting: its icon, title and control on the first row, its detail
// under the title. Boxed, it draws its own card; unboxed, it sits in its
// host's frame. Hosts stretch it; the content stays at the top.
Item {
    id: root
    property string icon
    property string title
    property bool boxed: true
    property string help
    // What the help is about: the trailing switch unless the host names another.
    property Item control: trailingSlot.children.length > 0 ? trailingSlot.children[0] : null
    // A plain detail line; or put views in the card for a richer one.
    property string detailText
    property color detailColor: Ember.text3
    property alias trailing: trailingSlot.data
    default property alias detail: detailSlot.data

    implicitWidth: 16 + 25 + titleText.implicitWidth + 8 + trailingSlot.width + 16
    implicitHeight: 11 + header.height + 6 + detailRow.height + 12

    Rectangle {
        visible: root.boxed
        anchors.fill: parent
        radius: 16
        color: Ember.screen
        border.width: 1
        border.color: Ember.ring
    }
    Help {
        text: root.help
        control: root.control
    }
    Item {
        id: header
        x: 16
        y: 11
        width: root.width - 32
        height: Math.max(24, titleText.implicitHeight, trailingSlot.height)
        Symbol {
            x: (16 - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            size: 12.5
            color: Ember.text2
        }
        PlainText {
            id: titleText
            x: 25
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, header.width - 25 - 8 - trailingSlot.width))
            elide: Text.ElideRight
            text: root.title
            font: Typeface.words(root.boxed ? 14 : 13.5, Font.DemiBold)
            color: Ember.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item {
            id: trailingSlot
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }
    Item {
        id: detailRow
        x: 16 + 25
        y: header.y + header.height + 6
        width: Math.max(0, root.width - 32 - 25)
        height: Math.max(28, detailLine.visible ? detailLine.implicitHeight : 0, detailSlot.height)
        PlainText {
            id: detailLine
            objectName: "detailText"
            visible: root.detailText.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            wrapMode: Text.Wrap
            text: root.detailText
            font: Typeface.words(12.5, Font.Normal)
            color: root.detailColor
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item {
            id: detailSlot
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: childrenRect.height
        }
    }
}
