import QtQuick
import Tovrin.Bridge

// A figure with tabular digits: each digit centred in a cell as wide as the
// widest digit, so that "%" stands still when 60 becomes 61. Read as one text.
Row {
    id: root
    property string text
    property font font
    property color color: Ember.text

    baselineOffset: cells.count > 0 && cells.itemAt(0) ? cells.itemAt(0).baselineOffset : 0
    Repeater {
        id: cells
        model: Typeface.figureCells(root.text, root.font)
        PlainText {
            required property var modelData
            width: modelData.width
            horizontalAlignment: Text.AlignHCenter
            text: modelData.text
            font: root.font
            color: root.color
            Accessible.ignored: true
        }
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
