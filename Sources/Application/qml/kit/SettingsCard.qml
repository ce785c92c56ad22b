import QtQuick
import Tovrin.Bridge

// A titled card: title above, the rows on a surface, a footnote below. The
// optional texts take no room when absent.
Column {
    id: root
    property string title
    property string footnote
    default property alias content: rows.data

    spacing: 8
    bottomPadding: 18

    PlainText {
        visible: root.title.length > 0
        leftPadding: 4
        text: root.title
        font: Typeface.words(13, Font.DemiBold)
        color: Ember.text2
    }
    Surface {
        width: root.width
        radius: 20
        fill: Ember.screen
        Column {
            id: rows
            anchors.left: parent.left
            anchors.right: parent.right
        }
    }
    PlainText {
        visible: root.footnote.length > 0
        width: root.width
        leftPadding: 4
        rightPadding: 4
        text: root.footnote
        font: Typeface.words(12.5, Font.Normal)
        lineSpacing: 1.5
        color: Ember.text3
        wrapMode: Text.Wrap
    }
}
