import QtQuick
import QtQuick.Shapes

// The flame logo in a square of `size`: the outer flame in the accent
// gradient, the inner flame in a pale warm tint over it.
Item {
    id: root
    property real size: 24

    implicitWidth: size
    implicitHeight: size
    visible: size > 0

    FlameMark {
        anchors.fill: parent
        fillGradient: LinearGradient {
            x1: 0; y1: 0; x2: root.size; y2: 0
            GradientStop { position: 0; color: Ember.gradientStart }
            GradientStop { position: 1; color: Ember.gradientEnd }
        }
    }
    FlameInner {
        anchors.fill: parent
        fillColor: Qt.rgba(1, 217 / 255, 176 / 255, 0.9)
    }
}
