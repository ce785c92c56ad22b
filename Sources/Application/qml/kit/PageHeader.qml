import QtQuick
import Tovrin.Bridge

// The title block at the top of a page; the subtitle only when given.
Column {
    property string title
    property string subtitle

    spacing: 5
    bottomPadding: 18

    PlainText {
        width: parent.width
        text: parent.title
        font: Typeface.words(26, Font.Bold, -0.6)
        color: Ember.text
        wrapMode: Text.Wrap
    }
    PlainText {
        width: parent.width
        visible: parent.subtitle.length > 0
        text: parent.subtitle
        font: Typeface.words(14.5, Font.Normal)
        color: Ember.text2
        wrapMode: Text.Wrap
    }
}
