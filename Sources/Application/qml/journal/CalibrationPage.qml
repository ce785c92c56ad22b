import QtQuick
import "../kit"

// The Calibration page, until it is built: its name on one line.
Item {
    implicitHeight: line.implicitHeight
    PlainText {
        id: line
        text: qsTr("Calibration")
        color: Ember.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
