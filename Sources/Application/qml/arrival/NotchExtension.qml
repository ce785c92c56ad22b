import QtQuick
import QtQuick.Shapes
import Tovrin.Bridge
import "../kit"

// The shape that grows out of the notch: square on the left, where it hides
// in the notch, rounded on the right; black, with a faint ember edge.
Shape {
    id: root
    property real radius: 9
    property real edge: 0 // the edge's opacity

    ShapePath {
        fillColor: "black"
        strokeColor: Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, root.edge)
        strokeWidth: 0.8
        PathSvg { path: ArrivalRules.extensionPath(root.width, root.height, root.radius) }
    }
}
