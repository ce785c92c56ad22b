import QtQuick
import Tovrin.Bridge

// One reading: an optional symbol, the label, and the value at the trailing
// edge, shown as it stands and selectable for copying. A screen reader reads
// the row as one line, its label and its reading. (Not `value`: Qt tells a
// reader of every change of an item's `value`, which a row of text has none of.)
Item {
    id: root
    property string label
    property string reading
    property color valueColor: Ember.text
    property bool mono: false
    property string icon
    property color iconColor: Ember.text2

    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight) + 26
    width: parent ? parent.width : implicitWidth

    Row {
        id: lead
        x: 18
        y: 13
        spacing: 11
        Symbol {
            visible: root.icon.length > 0
            name: root.icon
            size: 13
            color: root.iconColor
            y: labelText.baselineOffset - height * 0.8
        }
        PlainText {
            id: labelText
            text: root.label
            font: Typeface.words(14, Font.DemiBold)
            color: Ember.text
            Accessible.ignored: true
        }
    }
    TextEdit {
        id: valueText
        anchors.right: parent.right
        anchors.rightMargin: 18
        y: 13 + labelText.baselineOffset - baselineOffset
        width: Math.min(implicitWidth, root.width - 36 - lead.width - 8)
        text: root.reading
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        horizontalAlignment: TextEdit.AlignRight
        font: root.mono ? Typeface.mono(11.5) : Typeface.figures(13, Font.Medium)
        color: root.valueColor
        selectionColor: Ember.ember
        selectedTextColor: Ember.textOnEmber
        Accessible.ignored: true
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: root.reading.length > 0 ? qsTr("%1, %2").arg(root.label).arg(root.reading) : root.label
}
