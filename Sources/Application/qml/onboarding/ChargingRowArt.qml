import QtQuick
import Tovrin.Bridge
import "../kit"

// The "Charging" row of macOS's Battery settings, its info button lit: where
// the hand-over happens. Decoration only.
Item {
    id: root
    property string label

    implicitWidth: 186
    implicitHeight: row.implicitHeight + 24 + 4
    Accessible.ignored: true

    Rectangle {
        y: 4
        width: parent.width
        height: parent.height - 4
        radius: 9
        color: Ember.card
        border.width: 1
        border.color: Ember.hair
    }
    Item {
        id: row
        x: 13
        y: 4 + 12
        width: parent.width - 26
        implicitHeight: Math.max(text.implicitHeight, 20)
        PlainText {
            id: text
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            font: Typeface.system(13, Font.Normal)
            color: Ember.text
            Accessible.ignored: true
        }
        Item {
            width: 20
            height: 20
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            Shadow {
                radius: 10
                blur: 9
                color: Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, 0.45)
            }
            Rectangle {
                anchors.fill: parent
                radius: 10
                color: Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, 0.16)
                border.width: 1.5
                border.color: Ember.ember
            }
            Symbol {
                anchors.centerIn: parent
                name: "info"
                size: 9.5
                color: Ember.ember
            }
        }
    }
}
