import QtQuick
import QtQuick.Controls
import Tovrin.Bridge

// A tooltip over whatever it fills: shown while the pointer rests on it,
// nothing when the text is empty. Drawn in the palette, wrapped when long.
Item {
    id: root
    property string text

    anchors.fill: parent
    HoverHandler { id: hover }
    ToolTip {
        id: tip
        visible: root.text.length > 0 && hover.hovered
        delay: 700
        text: root.text
        width: Math.min(implicitWidth, 300)
        padding: 8
        contentItem: PlainText {
            text: tip.text
            font: Typeface.words(12, Font.Medium)
            color: Ember.text
            wrapMode: Text.Wrap
        }
        background: Rectangle {
            color: Ember.raised
            radius: 7
            border.width: 1
            border.color: Ember.hair
        }
    }
}
