import QtQuick
import Tovrin.Bridge
import "../kit"

// The state line beside the charge figure: a dot and the words in the tone's
// colours, on one line, in a capsule.
Item {
    id: root
    property var state: ({ text: "", tone: "idle", help: "" })

    readonly property color dot: ({ held: Ember.mint, moving: Ember.ember, idle: Ember.text3,
                                     todo: Ember.pro, broken: Ember.stop })[state.tone] || Ember.text3
    readonly property color ink: ({ held: Ember.mintText, moving: Ember.emberText, idle: Ember.text2,
                                     todo: Ember.proText, broken: Ember.danger })[state.tone] || Ember.text2

    implicitWidth: 10 + 8 + 6 + line.implicitWidth + 10
    implicitHeight: row.implicitHeight + 10

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Ember.well
        border.width: 1
        border.color: Ember.hair
    }
    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: root.dot
        }
        PlainText {
            id: line
            objectName: "stateLine"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width - 20 - 14)
            text: root.state.text
            font: Typeface.words(13, Font.DemiBold)
            color: root.ink
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    Help {
        text: root.state.help
        control: line
    }
}
