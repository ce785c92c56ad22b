import QtQuick
import Tovrin.Bridge
import "../kit"

// The selected piece: its title and state, what it means, and what to do.
Surface {
    id: root
    property var detail: ({})
    default property alias controls: controlsSlot.data

    radius: 20
    fill: Ember.screen
    implicitHeight: column.implicitHeight + 36

    Column {
        id: column
        x: 20
        y: 18
        width: root.width - 40
        spacing: 10
        Item {
            width: parent.width
            implicitHeight: Math.max(title.implicitHeight, word.implicitHeight)
            PlainText {
                id: title
                objectName: "detailTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: root.detail.title || ""
                font: Typeface.words(17, Font.Bold)
                color: Ember.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            StateWord {
                id: word
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                level: root.detail.level || "ok"
                text: root.detail.word || ""
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        PlainText {
            objectName: "explanation"
            width: Math.min(parent.width, 640)
            text: root.detail.explanation || ""
            font: Typeface.words(14, Font.Normal)
            lineSpacing: 2
            wrapMode: Text.Wrap
            color: root.detail.alarm ? Ember.danger : Ember.text2
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item {
            id: controlsSlot
            width: parent.width
            implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
            height: implicitHeight
        }
    }
}
