import QtQuick
import Tovrin.Bridge
import "../kit"

// A small grey note under a screen's rows.
PlainText {
    topPadding: 2
    font: Typeface.system(11.5, Font.Normal)
    lineSpacing: 2
    color: Ember.text3
    wrapMode: Text.Wrap
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
