import QtQuick
import Tovrin.Bridge
import "../kit"

// A symbol and one of our own sentences; its **bold** words come escaped and
// marked up from C++, so only our own markup is ever drawn.
Item {
    id: root
    property string icon
    property string markup
    property string spoken
    property color color: Ember.ember

    implicitHeight: Math.max(line.implicitHeight, 20)

    Symbol {
        // Centred on the first line, in a column 20 wide.
        x: (20 - width) / 2
        y: (line.lineHeight - height) / 2
        name: root.icon
        size: 14
        color: root.color
        Accessible.ignored: true
    }
    PlainText {
        id: line
        x: 33
        width: root.width - x
        text: root.markup
        textFormat: Text.StyledText
        font: Typeface.system(14, Font.Normal)
        lineSpacing: 2.5
        color: Ember.text
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: root.spoken
    }
}
