import QtQuick
import QtQuick.Shapes
import Tovrin.Bridge
import "../kit"

// A small spinner and what the window is waiting for. It turns only while shown.
Row {
    id: root
    property string text
    spacing: 9

    Item {
        width: 14
        height: 14
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true
        Shape {
            id: spinner
            anchors.fill: parent
            ShapePath {
                strokeColor: Ember.text3
                strokeWidth: 1.6
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc { centerX: 7; centerY: 7; radiusX: 5.5; radiusY: 5.5; startAngle: 0; sweepAngle: 270 }
            }
            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
                // Still while its window is closed or hidden.
                running: root.visible && root.Window.visibility !== Window.Hidden
            }
        }
    }
    PlainText {
        anchors.verticalCenter: parent.verticalCenter
        width: root.width > 0 ? root.width - 23 : implicitWidth
        text: root.text
        font: Typeface.system(12, Font.Normal)
        color: Ember.text3
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
