import QtQuick
import Tovrin.Bridge

// A callout: a tinted symbol beside an optional title and the note's text.
Item {
    id: root
    property string icon
    property color tint: Ember.text2
    property string text
    property string title
    property color border: Ember.ring
    property color background: Ember.screen

    width: parent ? parent.width : implicitWidth
    implicitHeight: surface.height + 18

    Surface {
    id: surface
    width: root.width
    height: note.implicitHeight
    radius: 20
    fill: root.background
    Item {
        id: note
        width: parent.width
        implicitHeight: Math.max(symbol.height + 1, texts.implicitHeight) + 32
        implicitWidth: 16 + symbol.width + 11 + texts.implicitWidth + 16
        Symbol {
            id: symbol
            x: 16
            y: 17
            name: root.icon
            size: 14
            color: root.tint
        }
        Column {
            id: texts
            x: symbol.x + symbol.width + 11
            y: 16
            width: parent.width - x - 16
            spacing: 3
            PlainText {
                visible: root.title.length > 0
                width: parent.width
                text: root.title
                font: Typeface.words(14, Font.DemiBold)
                color: Ember.text
                wrapMode: Text.Wrap
            }
            PlainText {
                width: parent.width
                text: root.text
                font: Typeface.words(13, Font.Normal)
                lineSpacing: 2.5
                color: Ember.text2
                wrapMode: Text.Wrap
            }
        }
    }
}
}
