import QtQuick
import "../kit"

// The This Mac page, until it is built: its name on one line.
Item {
    signal runSetupAgain()
    implicitHeight: line.implicitHeight
    PlainText {
        id: line
        text: qsTr("This Mac")
        color: Ember.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
