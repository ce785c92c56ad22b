import QtQuick
import Tovrin.Bridge
import "qrc:/kit"

// A journal page's verdict and sentence, with an optional control (the
// default content) at the trailing edge, level with the sentence's last line.
Item {
    id: root
    property string headline // with its full stop
    property string sentence
    default property alias trailing: slot.data

    implicitHeight: Math.max(texts.implicitHeight, slot.height) + 18

    Column {
        id: texts
        x: 2
        width: root.width - 4 - (slot.width > 0 ? slot.width + 16 : 0)
        spacing: 6
        PlainText {
            objectName: "headline"
            width: parent.width
            text: root.headline
            font: Typeface.words(30, Font.Bold, -0.9)
            color: Ember.text
            wrapMode: Text.Wrap
        }
        PlainText {
            objectName: "sentence"
            width: Math.min(parent.width, 600)
            text: root.sentence
            font: Typeface.words(15, Font.Normal)
            color: Ember.text2
            wrapMode: Text.Wrap
        }
    }
    Item {
        id: slot
        width: children.length > 0 ? children[0].implicitWidth : 0
        height: children.length > 0 ? children[0].implicitHeight : 0
        x: root.width - 2 - width
        y: texts.implicitHeight - height
    }
}
