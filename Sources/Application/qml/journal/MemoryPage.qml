import QtQuick
import "../kit"

// The Long memory page, until it is built: its name on one line.
Item {
    implicitHeight: line.implicitHeight
    PlainText {
        id: line
        text: qsTr("Long memory")
        color: Ember.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
