import QtQuick
import Tovrin.Bridge
import "qrc:/kit"

// One step of a run: its badge (number, or a check once done), title and reason.
Item {
    id: root
    property string number
    property string title
    property string reason
    property string mark: "plain" // "plain", "current" or "done"

    implicitHeight: texts.implicitHeight + 26
    Accessible.role: Accessible.ListItem
    Accessible.name: title
    Accessible.description: reason
    Accessible.selected: mark === "current"
    Accessible.checked: mark === "done"

    Rectangle {
        objectName: "badge"
        x: 16
        y: 13
        width: 22
        height: 22
        radius: 11
        color: root.mark === "done" ? Qt.rgba(Ember.mint.r, Ember.mint.g, Ember.mint.b, 0.18)
             : root.mark === "current" ? Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, 0.18)
             : Ember.tile
        Symbol {
            anchors.centerIn: parent
            visible: root.mark === "done"
            name: "checkmark"
            size: 10
            color: Ember.mintText
        }
        PlainText {
            anchors.centerIn: parent
            visible: root.mark !== "done"
            text: root.number
            font: Typeface.words(11, Font.DemiBold)
            color: root.mark === "current" ? Ember.emberText : Ember.text3
        }
    }
    Column {
        id: texts
        x: 16 + 22 + 12
        y: 13
        width: root.width - x - 16
        spacing: 3
        PlainText {
            width: parent.width
            text: root.title
            font: Typeface.words(12.5, root.mark === "current" ? Font.DemiBold : Font.Normal)
            color: root.mark === "current" ? Ember.text : Ember.text2
            wrapMode: Text.Wrap
        }
        PlainText {
            width: parent.width
            text: root.reason
            font: Typeface.words(11.5, Font.Normal)
            lineSpacing: 2
            color: Ember.text3
            wrapMode: Text.Wrap
        }
    }
}
