import QtQuick
import QtQuick.Controls

// A tooltip over whatever it fills: shown while the pointer rests on it,
// nothing when the text is empty.
Item {
    property string text

    anchors.fill: parent
    HoverHandler { id: hover }
    ToolTip.visible: text.length > 0 && hover.hovered
    ToolTip.text: text
    ToolTip.delay: 700
}
