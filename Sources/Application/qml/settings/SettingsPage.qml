import QtQuick
import "../kit"

// The Settings page, until it is built: its name on one line.
Item {
    implicitHeight: line.implicitHeight
    PlainText {
        id: line
        text: qsTr("Settings")
        color: Ember.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
