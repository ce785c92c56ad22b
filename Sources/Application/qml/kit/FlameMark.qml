import QtQuick
import Tovrin.Bridge
import QtQuick.Shapes

// The outer flame outline, stretched over the item's rectangle.
Shape {
    property alias fillColor: outline.fillColor
    property alias fillGradient: outline.fillGradient
    ShapePath {
        id: outline
        strokeWidth: -1
        fillRule: ShapePath.WindingFill
        PathSvg { path: Flame.outer(width, height) }
    }
}
