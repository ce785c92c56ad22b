import QtQuick
import Tovrin.Bridge

// A card whose header opens and closes its content. It opens by itself when it
// comes into view with `startsOpen`; clicks toggle it, animated.
Item {
    id: root
    property string title
    property bool startsOpen: false
    property bool open: false
    default property alias content: rows.data

    width: parent ? parent.width : implicitWidth
    implicitWidth: surface.implicitWidth
    implicitHeight: surface.height + 18

    // Opening on appearance is not animated; only a click animates.
    property bool animated: false
    onVisibleChanged: if (visible && startsOpen) { animated = false; open = true }
    Component.onCompleted: if (startsOpen) open = true

    Surface {
    id: surface
    width: root.width
    height: body.height
    radius: 20
    fill: Ember.screen
    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        implicitHeight: column.implicitHeight
        implicitWidth: column.implicitWidth
        clip: true
        height: column.implicitHeight
        Behavior on height {
            enabled: root.animated
            NumberAnimation { duration: 200; easing.type: Easing.OutQuad }
        }

        Column {
            id: column
            width: parent.width

            Pressable {
                objectName: "disclosureHeader"
                width: parent.width
                implicitHeight: header.implicitHeight + 30
                Row {
                    id: header
                    x: 18
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 9
                    Symbol {
                        name: "chevron.right"
                        size: 11
                        color: Ember.text3
                        anchors.verticalCenter: parent.verticalCenter
                        rotation: root.open ? 90 : 0
                        Behavior on rotation {
                            enabled: root.animated
                            NumberAnimation { duration: 200; easing.type: Easing.OutQuad }
                        }
                    }
                    PlainText {
                        text: root.title
                        font: Typeface.words(14, Font.DemiBold)
                        color: Ember.text2
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                // Read as the disclosure's state by the accessibility bridge.
                readonly property bool expanded: root.open
                function toggle() {
                    root.animated = true
                    root.open = !root.open
                }
                // Inside the card's edge: the card clips what lies outside.
                ring.anchors.margins: 3
                ring.shapeRadius: 17
                onActivated: toggle()
                Accessible.role: Accessible.Button
                Accessible.name: root.title
            }
            RowDivider {
                visible: root.open
                width: parent.width
            }
            Column {
                id: rows
                visible: root.open
                width: parent.width
            }
        }
    }
}
}
