import QtQuick
import Tovrin.Bridge
import "../kit"

// The green leaf and "Recommended": what the group advises.
Row {
    spacing: 3
    Symbol {
        anchors.verticalCenter: parent.verticalCenter
        name: "leaf"
        size: 10
        color: Ember.mintText
    }
    PlainText {
        anchors.verticalCenter: parent.verticalCenter
        text: SettingsRules.recommendedWord()
        font: Typeface.words(11.5, Font.Bold)
        color: Ember.mintText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
