import QtQuick
import QtQuick.Controls
import Tovrin.Bridge
import "../kit"

// Asks before the charge service erases everything it recorded. Dismissing it
// is the same as Cancel. It opens with the keys on Cancel, and gives them back
// to the control that opened it when it closes.
Dialog {
    id: root
    signal erase()

    // A dialog named by its title; the title itself is drawn in the content.
    title: qsTr("Remove Tovrin’s service and erase its data?")
    header: null
    footer: null
    property Item opener: null
    onAboutToShow: opener = parent ? parent.Window.activeFocusItem : null
    onOpened: cancel.forceActiveFocus(Qt.PopupFocusReason)
    onClosed: {
        if (opener) opener.forceActiveFocus(Qt.PopupFocusReason)
        opener = null
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 420
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, Ember.dark ? 0.45 : 0.25) }
    background: Surface { radius: 16; fill: Ember.raised }

    contentItem: Column {
        objectName: "eraseConfirmation"
        padding: 22
        spacing: 12
        PlainText {
            objectName: "confirmationTitle"
            width: root.width - 44
            text: root.title
            font: Typeface.words(17, Font.Bold)
            color: Ember.text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        PlainText {
            width: root.width - 44
            text: qsTr("Your settings, statistics and your whole battery history are deleted. Charging goes back to macOS straight away. This can’t be undone.")
            font: Typeface.words(14, Font.Normal)
            lineSpacing: 2
            color: Ember.text2
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { width: 1; height: 4 }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 22
            spacing: 10
            EmberButton {
                objectName: "eraseEverything"
                title: qsTr("Erase everything")
                destructive: true
                large: true
                onAction: {
                    root.close()
                    root.erase()
                }
            }
            EmberButton {
                id: cancel
                objectName: "cancelErase"
                title: qsTr("Cancel")
                large: true
                onAction: root.close()
            }
        }
    }
}
