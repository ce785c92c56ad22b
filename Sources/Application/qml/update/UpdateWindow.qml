import QtQuick
import Tovrin.Bridge
import "../kit"

// The window a check the user asked for opens when it finds a newer version:
// which version, and a button that opens its page in the browser.
Item {
    id: root
    required property string title
    required property string body
    property string note // a critical update only
    required property string downloadTitle
    required property string laterTitle
    signal download()
    signal later()

    readonly property real margin: 24
    implicitWidth: 420
    implicitHeight: content.implicitHeight + 2 * margin

    Rectangle {
        anchors.fill: parent
        color: Ember.screen
    }
    Row {
        id: content
        x: root.margin
        y: root.margin
        spacing: 16
        TovrinLogo {
            size: 52
        }
        Column {
            width: root.width - 2 * root.margin - 52 - content.spacing
            spacing: 8
            PlainText {
                objectName: "updateTitle"
                width: parent.width
                text: root.title
                font: Typeface.words(17, Font.DemiBold)
                color: Ember.text
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }
            PlainText {
                width: parent.width
                text: root.body
                font: Typeface.words(13.5, Font.Normal)
                lineSpacing: 2.5
                color: Ember.text2
                wrapMode: Text.Wrap
            }
            NoteCard {
                objectName: "criticalNote"
                visible: root.note.length > 0
                icon: "exclamationmark.triangle.fill"
                tint: Ember.pro
                text: root.note
                background: Ember.well
            }
            Item {
                width: parent.width
                height: buttons.height + (root.note.length > 0 ? 0 : 18) // the note card keeps 18 below itself
                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    spacing: 10
                    EmberButton {
                        title: root.laterTitle
                        onAction: root.later()
                    }
                    EmberButton {
                        objectName: "downloadButton"
                        title: root.downloadTitle
                        prominent: true
                        defaultAction: true
                        onAction: root.download()
                    }
                }
            }
        }
    }
    Shortcut {
        sequence: "Escape"
        onActivated: root.later()
    }
}
