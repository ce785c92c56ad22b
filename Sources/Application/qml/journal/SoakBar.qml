import QtQuick
import Tovrin.Bridge
import "qrc:/kit"

// How much of the hold at full is done: never narrower than its own height.
Item {
    id: root
    property real fraction: 0 // 0…1, already clamped
    // Read as a progress bar in per cent.
    readonly property real value: Math.round(fraction * 100)
    readonly property real from: 0
    readonly property real to: 100

    implicitHeight: 14
    height: 14
    Accessible.role: Accessible.ProgressBar
    Accessible.name: qsTr("Time at a full charge")

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: root.width
        height: 6
        radius: 3
        color: Ember.track
    }
    Rectangle {
        objectName: "soakFill"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(root.width * root.fraction, 6)
        height: 6
        radius: 3
        gradient: EmberGradient {}
    }
}
