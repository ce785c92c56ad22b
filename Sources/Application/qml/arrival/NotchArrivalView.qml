import QtQuick
import Tovrin.Bridge
import "../kit"

// The charge-arrival panel's content: a black shape with the bolt and the
// charge that slides out of the notch to the right, or drops down as a pill
// from the top edge, over a pulsing ember glow. The run takes 2.0 s, from the
// moment the view is shown; then nothing moves or redraws.
Item {
    id: root
    required property bool hasNotch
    required property real notchHeight
    property var label: null
    property real extCorner: 9
    // 0 closed, 1 open; the glow's 0 dark, 1 lit. The run drives both.
    property real openness: 0
    property real glowLevel: 0
    property bool autoRun: true
    readonly property alias running: run.running

    readonly property real shapeWidth: ArrivalRules.shapeWidth(label, hasNotch)
    readonly property real pillHeight: 46

    // The curves' usual cubic Béziers.
    readonly property var easeOut: [0, 0, 0.58, 1, 1, 1]
    readonly property var easeIn: [0.42, 0, 1, 1, 1, 1]
    readonly property var easeInOut: [0.42, 0, 0.58, 1, 1, 1]

    ParallelAnimation {
        id: run
        SequentialAnimation {
            NumberAnimation {
                target: root; property: "openness"; to: 1; duration: 340
                easing.type: Easing.Bezier; easing.bezierCurve: root.easeOut
            }
            PauseAnimation { duration: 1700 - 340 }
            NumberAnimation {
                target: root; property: "openness"; to: 0; duration: 300
                easing.type: Easing.Bezier; easing.bezierCurve: root.easeIn
            }
        }
        SequentialAnimation {
            PauseAnimation { duration: 180 }
            NumberAnimation {
                target: root; property: "glowLevel"; to: 1; duration: 280
                easing.type: Easing.Bezier; easing.bezierCurve: root.easeOut
            }
            PauseAnimation { duration: 900 - 180 - 280 }
            NumberAnimation {
                target: root; property: "glowLevel"; to: 0; duration: 500
                easing.type: Easing.Bezier; easing.bezierCurve: root.easeInOut
            }
        }
    }
    function start() {
        if (autoRun && Window.window && Window.window.visible && !run.running && openness === 0)
            run.start()
    }
    Component.onCompleted: start()
    Connections {
        target: root.Window.window
        function onVisibleChanged() { root.start() }
    }

    // Only the body in use is built.
    Loader {
        width: parent.width
        sourceComponent: root.hasNotch ? horizontalBody : verticalBody
    }

    // With a notch: the glow and the extension, from the panel's top left.
    Component {
        id: horizontalBody
        Item {
            width: root.shapeWidth
            height: root.notchHeight

            ArrivalGlow {
                x: 22
                y: root.notchHeight / 2
                glowWidth: 64
                glowHeight: root.notchHeight
                blur: 20
                level: root.glowLevel
            }
            Item {
                objectName: "arrivalExtension"
                width: root.shapeWidth * root.openness
                height: root.notchHeight
                clip: true
                NotchExtension {
                    anchors.fill: parent
                    radius: root.extCorner
                    edge: 0.22 * root.openness
                }
                ArrivalContent {
                    height: root.notchHeight
                    leading: true
                    label: root.label
                }
            }
        }
    }

    // Without a notch: the glow and the pill, centred under the top edge.
    Component {
        id: verticalBody
        Item {
            x: (root.width - root.shapeWidth) / 2
            width: root.shapeWidth
            height: root.pillHeight

            ArrivalGlow {
                x: (root.shapeWidth - glowWidth) / 2
                y: 23
                glowWidth: 0.7 * root.shapeWidth
                glowHeight: root.pillHeight
                blur: 22
                level: root.glowLevel
            }
            Rectangle {
                objectName: "arrivalPill"
                width: root.shapeWidth
                height: Math.max(0.01, root.pillHeight * root.openness)
                radius: 20
                color: "black"
                border.width: 0.8
                border.color: Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, 0.22 * root.openness)
                clip: true
                ArrivalContent {
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: root.pillHeight
                    label: root.label
                }
            }
        }
    }
}
