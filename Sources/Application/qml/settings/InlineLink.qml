import QtQuick
import Tovrin.Bridge
import "../kit"

// An underlined word inside a detail line ("Open", "Check"). Disabled, it is
// grey, not underlined, and takes no clicks.
Pressable {
    id: root
    property string title
    signal clicked()

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    PlainText {
        id: label
        text: root.title
        font: Typeface.words(12.5, Font.Bold)
        color: root.enabled ? Ember.text : Ember.text3
        Accessible.ignored: true // the link reads it
    }
    Rectangle {
        visible: root.enabled
        y: label.baselineOffset + 2
        width: label.implicitWidth
        height: 1
        color: Ember.hair
    }
    ring.shapeRadius: 3
    onActivated: root.clicked()
    Accessible.role: Accessible.Link
    Accessible.name: title
}
