import QtQuick
import Tovrin.Bridge
import QtQuick.Shapes

// The inner flame outline, at its place inside the outer one.
Shape {
    property alias fillColor: outline.fillColor
    property alias fillGradient: outline.fillGradient
    ShapePath {
        id: outline
        strokeWidth: -1
        fillRule: ShapePath.WindingFill
        PathSvg { path: Flame.inner(width, height) }
    }
}
