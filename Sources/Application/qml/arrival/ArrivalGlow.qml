import QtQuick
import QtQuick.Shapes
import "../kit"

// A soft ember ellipse, `glowWidth` × `glowHeight` blurred by `blur`: a radial
// gradient drawn once, where a blur effect would need a GPU. Its item is the
// ellipse's own box; the gradient spills `blur` beyond it on every side.
Item {
    id: root
    property real glowWidth: 64
    property real glowHeight: 32
    property real blur: 20
    property real level: 0 // 0 dark, 1 lit

    function ember(alpha) { return Qt.rgba(Ember.ember.r, Ember.ember.g, Ember.ember.b, alpha) }

    width: glowWidth
    height: glowHeight
    visible: level > 0

    Shape {
        readonly property real side: root.glowWidth + 2 * root.blur
        x: -root.blur
        y: -root.blur
        width: side
        height: side
        opacity: 0.4 * root.level
        // The circle squeezed to the ellipse's proportions.
        transform: Scale { yScale: (root.glowHeight + 2 * root.blur) / (root.glowWidth + 2 * root.blur) }
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: root.glowWidth / 2 + root.blur
                centerY: centerX
                centerRadius: centerX
                focalX: centerX
                focalY: centerX
                GradientStop { position: 0; color: Ember.ember }
                GradientStop { position: 0.45; color: root.ember(0.8) }
                GradientStop { position: 0.7; color: root.ember(0.35) }
                GradientStop { position: 0.86; color: root.ember(0.1) }
                GradientStop { position: 1; color: root.ember(0) }
            }
            startX: 0
            startY: 0
            PathLine { x: root.glowWidth + 2 * root.blur; y: 0 }
            PathLine { x: root.glowWidth + 2 * root.blur; y: root.glowWidth + 2 * root.blur }
            PathLine { x: 0; y: root.glowWidth + 2 * root.blur }
            PathLine { x: 0; y: 0 }
        }
    }
}
