import QtQuick
import Tovrin.Bridge
import "../kit"
import "../panel"

// A Terminal line in a box, selectable and wrapped, with its copy button. The
// host decides the line, what copying does and when the box shows as copied.
// With no line there is nothing to copy: the button is disabled and the
// clipboard stays as it was.
Item {
    id: root
    property string command
    property bool copied: false
    signal copy()

    readonly property bool canCopy: command.length > 0

    implicitWidth: 420
    implicitHeight: Math.max(line.implicitHeight, button.implicitHeight - 4) + 24

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Ember.track
        border.width: 1
        border.color: Ember.hair
    }
    TextEdit {
        id: line
        objectName: "commandLine"
        anchors.left: parent.left
        anchors.right: button.left
        anchors.top: parent.top
        anchors.leftMargin: 14
        anchors.rightMargin: 10
        anchors.topMargin: 12
        text: root.command
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font: Typeface.mono(11.5)
        color: Ember.text
        selectionColor: Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, 0.35)
        selectedTextColor: Ember.text
        Accessible.role: Accessible.StaticText
        Accessible.name: root.command
    }
    PanelIconButton {
        id: button
        objectName: "copyButton"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: 14
        anchors.topMargin: 12 - 4
        enabled: root.canCopy
        opacity: enabled ? 1 : 0.45
        icon: root.copied && root.canCopy ? "checkmark" : "doc.on.doc"
        help: root.copied && root.canCopy ? qsTr("Copied") : qsTr("Copy the command")
        onAction: if (root.canCopy) root.copy()
    }
}
