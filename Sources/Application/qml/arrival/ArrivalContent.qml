import QtQuick
import Tovrin.Bridge
import "../kit"

// The arrival's row: the gradient bolt and, when there is one, the charge text
// on one line at its full width; `leading` pads it for the notch body.
Row {
    id: root
    property var label: null
    property bool leading: false

    leftPadding: leading ? 22 : 12
    rightPadding: 14
    spacing: 7

    Symbol {
        objectName: "arrivalBolt"
        anchors.verticalCenter: parent.verticalCenter
        name: "bolt.fill"
        size: 15
        source: "image://symbol/bolt.fill?" + Ember.gradientStart + "," + Ember.gradientEnd
        Accessible.ignored: true
    }
    Text {
        objectName: "arrivalLabel"
        anchors.verticalCenter: parent.verticalCenter
        visible: root.label !== null
        text: root.label !== null ? root.label : ""
        textFormat: Text.PlainText
        font: Typeface.figures(13, Font.DemiBold)
        color: Ember.textOnBlack
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
