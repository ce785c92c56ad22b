import QtQuick
import Tovrin.Bridge

// A checkup reading's state: a dot coloured by level beside the word.
Row {
    id: root
    property string level: "ok" // "ok", "off", "todo", "broken"
    property string text

    readonly property color tint: level === "ok" ? Ember.mint
                                : level === "todo" ? Ember.pro
                                : level === "broken" ? Ember.stop : Ember.text3
    spacing: 6
    Item {
        anchors.verticalCenter: parent.verticalCenter
        width: 8
        height: 8
        Rectangle {
            anchors.fill: parent
            radius: 4
            color: root.level === "off" ? "transparent" : root.tint
            border.width: root.level === "off" ? 1.5 : 0
            border.color: root.tint
        }
    }
    PlainText {
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        font: Typeface.words(13, Font.DemiBold)
        color: root.level === "ok" ? Ember.mintText
             : root.level === "todo" ? Ember.proText
             : root.level === "broken" ? Ember.danger : Ember.text3
        maximumLineCount: 1
    }
}
